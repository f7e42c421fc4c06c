// The reading of DMK files other tools write, rule by rule on small built
// images: the data-mark window of each density, blank backs and what keeps a
// file from being taken for them, numbering by record on a mixed-density
// disk, and doubled sectors.
#include <gtest/gtest.h>

#include "image/dmk_other_tools.h"
#include "support/image_fixture.h"
#include "testkit/other_tools_dmk.h"

namespace vorlip::testing {
namespace {

class OtherToolsScan : public ImageTest {
 protected:
  void Scan(const Bytes& image) {
    Load(image);
    ScanDmkOtherTools(s);
  }
  void Find(int track, int side, int sector) {
    s.TrkToFind = static_cast<int16>(track);
    s.SideToFind = static_cast<int16>(side);
    s.SecToFind = static_cast<int16>(sector);
    FindSector(s, w);
  }
};

struct WindowCase {
  const char* name;
  bool doubleDensity, doubled;
  int distance;   // where the builder puts the mark (pairs when doubled)
  bool found;     // the reading sees it
  int shownMark;  // datamarkDmk
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class DataMarkWindow : public OtherToolsScan, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(DataMarkWindow, TheFirstMarkFromDistanceSevenOrTheByteJustPastTheWindow) {
  const WindowCase& c = GetParam();
  Disk d = StandardDisk({.tracks = 2, .sides = 1, .sectorsPerSide = 4, .doubleDensity = c.doubleDensity});
  FillWithPatterns(d);
  Bytes image = ToOtherToolsDmk(d, {.trackLength = 6400,
                                    .doubleDensityMarkDistance = c.distance,
                                    .singleDensityMarkDistance = c.distance,
                                    .doubleSingleDensity = c.doubled,
                                    .singleDensityOnly = !c.doubleDensity && !c.doubled});
  Scan(image);
  Find(1, 0, 2);
  EXPECT_EQ(s.errflg, 0);
  EXPECT_EQ(s.datamarkDmk, c.shownMark);
  const int step = c.doubled ? 2 : 1;
  const int farthest = c.doubleDensity ? 50 : 37;
  const long long id = DmkIdOffset(image, 1, 2);
  EXPECT_EQ(s.fpa, id + step * ((c.found ? c.distance : farthest + 1) + 1));
  if (c.found) {
    EXPECT_EQ(SearchAnswer(s).mark, SectorMark::Ordinary);
    EXPECT_EQ(SectorAtFpa(), SectorPattern(6));
  } else {
    EXPECT_EQ(SearchAnswer(s).mark, SectorMark::None);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, DataMarkWindow,
                         ::testing::Values(WindowCase{"DoubleAtSeven", true, false, 7, true, 0xFB},
                                           WindowCase{"DoubleAtThirtyThree", true, false, 33, true, 0xFB},
                                           WindowCase{"DoubleAtFifty", true, false, 50, true, 0xFB},
                                           WindowCase{"DoublePastTheWindow", true, false, 52, false, 0xA1},
                                           WindowCase{"SingleAtThirtySeven", false, false, 37, true, 0xFB},
                                           WindowCase{"SinglePastTheWindow", false, false, 39, false, 0xFF},
                                           WindowCase{"DoubledAtTwentyFivePairs", false, true, 25, true, 0xFB},
                                           WindowCase{"DoubledPastTheWindow", false, true, 39, false, 0xFF}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BlankBackCase {
  const char* name;
  bool dropLast;
  int headerTracks;        // header byte 1
  bool headerSingleSided;  // header byte 4 bit 4
  bool blankBacks;
};
void PrintTo(const BlankBackCase& c, std::ostream* os) { *os << c.name; }

class BlankBacks : public OtherToolsScan, public ::testing::WithParamInterface<BlankBackCase> {};

TEST_P(BlankBacks, TakenOnlyWhenTheHeaderAndTheRecordCountAgree) {
  const BlankBackCase& c = GetParam();
  Disk d = StandardDisk({.tracks = 4, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  FillWithPatterns(d);
  Bytes image = ToOtherToolsDmk(d, {.trackLength = 6400, .blankBacks = true, .dropLastRecord = c.dropLast});
  image[1] = static_cast<std::uint8_t>(c.headerTracks);
  if (c.headerSingleSided) image[4] |= 0x10;
  Scan(image);
  EXPECT_EQ(s.sides, 1);
  EXPECT_EQ(s.dmkOtherTools.recordsPerCylinder, c.blankBacks ? 2 : 1);
  EXPECT_EQ(s.tracks, c.blankBacks ? 4 : (c.dropLast ? 7 : 8));
  if (!c.blankBacks) return;
  EXPECT_EQ(s.sectorcount, 72);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(s.trkstartsec.at(t), 18 * t);
    EXPECT_EQ(s.secpertrk.at(t), 18);
  }
  Locate(3 * 18 + 17);  // the last sector, before the missing record
  EXPECT_EQ(s.errflg, 0);
  EXPECT_EQ(SectorAtFpa(), SectorPattern(71));
  Find(3, 1, 0);  // the missing record holds nothing
  EXPECT_EQ(s.errflg, 1);
}

INSTANTIATE_TEST_SUITE_P(Records, BlankBacks,
                         ::testing::Values(BlankBackCase{"LastRecordMissing", true, 4, false, true},
                                           BlankBackCase{"EveryRecord", false, 4, false, true},
                                           BlankBackCase{"HeaderSaysMoreTracks", true, 5, false, false},
                                           BlankBackCase{"HeaderSaysOneSide", true, 4, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OtherToolsScan, MixedDensityIsNumberedByRecordAndCalledDual) {
  OtherToolsDisk kind;
  for (auto& k : OtherToolsDisks())
    if (k.name == "mixed-density-newdos") kind = k;
  Scan(kind.image);
  EXPECT_EQ(s.sides, 2);
  EXPECT_EQ(s.tracks, 40);
  EXPECT_EQ(s.dens, 3);
  EXPECT_EQ(s.spg, 6);
  EXPECT_EQ(s.secpertrk.at(0), 5);
  EXPECT_EQ(s.secpertrk.at(1), 18);
  EXPECT_EQ(s.trkstartsec.at(1), 10);
  EXPECT_EQ(s.trkstartsec.at(2), 46);
  EXPECT_EQ(s.trkstartsec.at(39), 10 + 38 * 36);
  EXPECT_EQ(s.sectorcount, 10 + 39 * 36);
  // Side 1 of the doubled track 0, and side 1 of track 2.
  Locate(7);
  EXPECT_EQ(s.SideToFind, 1);
  EXPECT_EQ(SectorAtFpa(), SectorPattern(7));
  Locate(46 + 20);
  EXPECT_EQ(SectorAtFpa(), SectorPattern(66));
}

TEST_F(OtherToolsScan, ADoubledSectorCutByTheEndOfTheFileIsARunTimeFailure) {
  Disk d = StandardDisk({.tracks = 2, .sides = 1, .sectorsPerSide = 10});
  FillWithPatterns(d);
  Bytes image = ToOtherToolsDmk(d, {.trackLength = 6400});
  // The last sector's ID and data mark lie inside the file, its doubled data does not.
  image.resize(static_cast<std::size_t>(DmkIdOffset(image, 1, 9) + 2 * 30 + 300));
  Scan(image);
  ASSERT_EQ(s.tracks, 2);
  Find(1, 0, 8);
  EXPECT_EQ(SectorAtFpa(), SectorPattern(18));
  EXPECT_THROW(Find(1, 0, 9), RunTimeFailure);
}

TEST_F(OtherToolsScan, AReadPastTheFileFailsAsEveryReadOfTheImageDoes) {
  Disk d = StandardDisk({.tracks = 2, .sides = 1, .sectorsPerSide = 10});
  FillWithPatterns(d);
  Bytes image = ToOtherToolsDmk(d, {.trackLength = 6400});
  // Track 1's last ID lies past the end of the file; the front ends name
  // such a failure by the reason every read of the image gives.
  image.resize(static_cast<std::size_t>(DmkIdOffset(image, 1, 9) - 1));
  Load(image);
  try {
    ScanDmkOtherTools(s);
    FAIL() << "the scan read past the end of the file";
  } catch (const RunTimeFailure& failure) {
    EXPECT_EQ(std::string(failure.what()).rfind("read past the end of diskbuf", 0), 0u) << failure.what();
  }
}

}  // namespace
}  // namespace vorlip::testing
