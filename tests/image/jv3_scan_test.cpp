// The JV3 scan's own rules: density, sectors per track and granule size,
// the empty and the full table, and track bytes outside the track tables.
#include <gtest/gtest.h>

#include "support/image_fixture.h"

namespace vorlip::testing {
namespace {

// Track 0 single density with 10 sectors, tracks 1 to 39 double density with
// 18: a common double-density disk.
Disk MixedDensityDisk() {
  Disk d = StandardDisk({.tracks = 1, .sides = 1, .sectorsPerSide = 10});
  Disk rest = StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  for (const auto& sector : rest.sectors)
    if (sector.track > 0) d.sectors.push_back(sector);
  return d;
}

TEST_F(ImageTest, Jv3MixedDensityDisk) {
  ASSERT_EQ(Analyse(ToJv3(MixedDensityDisk())), Container::JV3);
  EXPECT_EQ(s.dens, 3);
  EXPECT_EQ(s.spt, 10);
  EXPECT_EQ(s.spg, 5);
  EXPECT_EQ(s.tracks, 40);
  EXPECT_EQ(s.secpertrk.at(0), 10);
  for (int t = 1; t < 40; ++t) {
    EXPECT_EQ(s.secpertrk.at(t), 18) << t;
    EXPECT_EQ(s.trkstartsec.at(t), 10 + 18 * (t - 1)) << t;
  }
  EXPECT_EQ(s.dirstartsec, 10 + 16 * 18);
  EXPECT_EQ(s.direndsec, 10 + 16 * 18 + 17);
}

struct DensityCase {
  const char* name;
  Disk disk;
  int dens, spt, spg;
};
void PrintTo(const DensityCase& c, std::ostream* os) { *os << c.name; }

class Jv3DensityTest : public ImageTest, public ::testing::WithParamInterface<DensityCase> {};

// A mixed image first, so a one-density verdict cannot be left over.
TEST_P(Jv3DensityTest, DensityAndGranuleSize) {
  ASSERT_EQ(Analyse(ToJv3(MixedDensityDisk())), Container::JV3);
  ASSERT_EQ(Analyse(ToJv3(GetParam().disk)), Container::JV3);
  EXPECT_EQ(s.dens, GetParam().dens);
  EXPECT_EQ(s.spt, GetParam().spt);
  EXPECT_EQ(s.spg, GetParam().spg);
}

Disk LastEntryChangesDensity() {
  Disk d = StandardDisk({.tracks = 3, .sides = 1, .sectorsPerSide = 10, .doubleDensity = true});
  d.sectors.back().doubleDensity = false;
  return d;
}

INSTANTIATE_TEST_SUITE_P(
    Disks, Jv3DensityTest,
    ::testing::Values(
        DensityCase{"SingleDensity", StandardDisk({.tracks = 3, .sides = 1, .sectorsPerSide = 10}), 1, 10, 5},
        DensityCase{"DoubleDensity18",
                    StandardDisk({.tracks = 3, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true}), 2, 18, 6},
        DensityCase{"DoubleDensity17",
                    StandardDisk({.tracks = 3, .sides = 1, .sectorsPerSide = 17, .doubleDensity = true}), 2, 17, 5},
        DensityCase{"LastEntryChangesDensity", LastEntryChangesDensity(), 3, 10, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageTest, Jv3EmptyTable) {
  s.dirstartsec = 40;
  ASSERT_EQ(Analyse(ToJv3(Disk{})), Container::JV3);
  EXPECT_EQ(s.tracks, 2);
  EXPECT_EQ(s.sides, 1);
  EXPECT_EQ(s.dens, 0);
  EXPECT_EQ(s.spt, 0);
  EXPECT_EQ(s.spg, 5);
  EXPECT_EQ(s.dirstartsec, 40);
  EXPECT_EQ(s.direndsec, 39);
}

// The first free entry ends the table, whatever follows it.
TEST_F(ImageTest, Jv3TableEndsAtTheFirstFreeEntry) {
  Bytes image = ToJv3(StandardDisk({.tracks = 5, .sides = 1, .sectorsPerSide = 10, .dirTrack = 2}));
  image[3 * 52] = 90;  // after the end: never read as a header
  ASSERT_EQ(Analyse(image), Container::JV3);
  EXPECT_EQ(s.tracks, 5);
}

// 2901 entries fill the table to byte 8702; byte 8703 and the data are
// never taken as a header.
TEST_F(ImageTest, Jv3FullTableIsWalkedToItsEndAndNoFurther) {
  Bytes image = ToJv3(StandardDisk({.tracks = 81, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true}));
  ASSERT_EQ(image.size(), 8704u + 2901u * 256u);
  image[8703] = 0x60;  // track 96, were it read
  image[8704] = 0x60;
  ASSERT_EQ(Analyse(image), Container::JV3);
  EXPECT_EQ(s.tracks, 81);
  EXPECT_EQ(s.sides, 2);
  EXPECT_EQ(s.trkstartsec.at(80), 80 * 36);
  EXPECT_EQ(s.direndsec, 17 * 36 + 17);
}

struct TrackByte {
  int track, side;
};
void PrintTo(const TrackByte& c, std::ostream* os) { *os << "track " << c.track << " side " << c.side; }

class Jv3TrackByteTest : public ImageTest, public ::testing::WithParamInterface<TrackByte> {};

TEST_P(Jv3TrackByteTest, TrackOutsideTheTablesEndsTheAnalysis) {
  Disk d = StandardDisk({.tracks = 5, .sides = 2, .sectorsPerSide = 10});
  RecordedSector& last = d.sectors.back();
  last.track = GetParam().track;
  last.side = GetParam().side;
  ASSERT_EQ(Identify(ToJv3(d)), Container::JV3);
  EXPECT_THROW(ScanJv3Geometry(s), RunTimeFailure);
  EXPECT_TRUE(w.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Tracks, Jv3TrackByteTest,
                         ::testing::Values(TrackByte{81, 0}, TrackByte{81, 1}, TrackByte{128, 0},
                                           TrackByte{254, 1}),
                         [](const auto& info) {
                           return "Track" + std::to_string(info.param.track) + "Side" +
                                  std::to_string(info.param.side);
                         });

}  // namespace
}  // namespace vorlip::testing
