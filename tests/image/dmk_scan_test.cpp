// The DMK scan's own rules: data marks at and after their place, records with
// their own ID layout, trailing unformatted records, the 31-entry table, and
// images the track tables cannot describe.
#include <gtest/gtest.h>

#include "support/image_fixture.h"

namespace vorlip::testing {
namespace {

Disk SingleDensity40() { return StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10}); }

// Sector at `position` of the record of `track` in a single-sided image.
long long IdOf(const Bytes& image, int track, int position) { return DmkIdOffset(image, track, position); }

struct MarkPatch {
  int track, position;
  int distance;  // from the ID address mark
  std::uint8_t byte;
};

struct DataMarkCase {
  const char* name;
  int trackLength;
  int lateDataMark;
  std::vector<MarkPatch> patches;
  int dirstartsec, direndsec;
};
void PrintTo(const DataMarkCase& c, std::ostream* os) { *os << c.name; }

class DmkDataMarkTest : public ImageTest, public ::testing::WithParamInterface<DataMarkCase> {};

// The directory is track 17 (10 marked sectors); the patches turn sectors
// into directory sectors or back.
TEST_P(DmkDataMarkTest, DirectoryMarkAtItsPlaceOrOneByteLater) {
  const DataMarkCase& c = GetParam();
  Disk d = StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .doubleDensity = c.trackLength == 6400});
  Bytes image = ToDmk(d, {.trackLength = c.trackLength, .lateDataMark = c.lateDataMark});
  for (const MarkPatch& p : c.patches)
    image.at(static_cast<std::size_t>(IdOf(image, p.track, p.position) + p.distance)) = p.byte;
  ASSERT_EQ(Analyse(image), Container::DMK);
  EXPECT_EQ(s.dirstartsec, c.dirstartsec);
  EXPECT_EQ(s.direndsec, c.direndsec);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, DmkDataMarkTest,
    ::testing::Values(
        DataMarkCase{"AtItsPlaceDouble", 6400, 0, {}, 170, 179},
        DataMarkCase{"AtItsPlaceSingle", 3264, 0, {}, 170, 179},
        DataMarkCase{"OneByteLateDouble", 6400, 1, {}, 170, 179},
        DataMarkCase{"OneByteLateSingle", 3264, 1, {}, 170, 179},
        // 0xF8 is a directory mark too.
        DataMarkCase{"F8AtItsPlace", 6400, 0, {{5, 3, 44, 0xF8}}, 170, 180},
        // 0xF9 is no mark: the next byte decides.
        DataMarkCase{"F9HandsOnToTheNextByte", 6400, 0, {{5, 3, 44, 0xF9}, {5, 3, 45, 0xFA}}, 170, 180},
        // 0xFB at its place is an ordinary sector whatever follows.
        DataMarkCase{"FBAtItsPlaceWins", 3264, 1, {{17, 0, 24, 0xFB}}, 171, 179},
        // A mark two bytes late is not seen; the sector is not a directory one.
        DataMarkCase{"TwoBytesLateIsNotSeen", 6400, 0, {{17, 9, 44, 0x00}, {17, 9, 46, 0xFA}}, 170, 178}),
    [](const auto& info) { return std::string(info.param.name); });

// Records whose ID fields sit a byte away from track 0's: with track 0's
// offsets, byte 2 of each later record's first "ID" would be its track
// number, and track 1 would look like side 1.
TEST_F(ImageTest, DmkEachRecordIsReadAtItsOwnOffsets) {
  Disk d = StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  ASSERT_EQ(Analyse(ToDmk(d, {.idJitter = 1})), Container::DMK);
  EXPECT_EQ(s.sides, 1);
  EXPECT_EQ(s.tracks, 40);
  EXPECT_EQ(s.dirstartsec, 17 * 18);
  EXPECT_EQ(s.direndsec, 17 * 18 + 17);
}

class DmkTrailingTest : public ImageTest, public ::testing::WithParamInterface<int> {};

// 35 formatted cylinders and 5 unformatted ones: every logical number still
// lands on the track that holds it.
TEST_P(DmkTrailingTest, UnformattedTracksAtTheEndHoldNoSectors) {
  const int sides = GetParam();
  const int perCylinder = 10 * sides;
  Disk d = StandardDisk({.tracks = 35, .sides = sides, .sectorsPerSide = 10});
  FillWithPatterns(d);
  ASSERT_EQ(Analyse(ToDmk(d, {.trackLength = 3264, .unformattedTracks = 5})), Container::DMK);
  EXPECT_EQ(s.tracks, 40);
  EXPECT_EQ(s.sides, sides);
  for (int t = 1; t < 35; ++t) EXPECT_EQ(s.trkstartsec.at(t), perCylinder * t) << t;
  for (int t = 35; t < 40; ++t) EXPECT_EQ(s.trkstartsec.at(t), 35 * perCylinder) << t;
  EXPECT_EQ(s.spt, 0);  // the last record visited is unformatted

  const int last = 35 * perCylinder - 1;
  for (int L : {last - perCylinder + 1, last - 1, last}) {
    Locate(L);
    EXPECT_EQ(s.TrkToFind, 34) << L;
    EXPECT_EQ(s.errflg, 0) << L;
    EXPECT_EQ(SectorAtFpa(), d.Data(L)) << L;
  }
  // Past the last sector: the last track, which holds nothing.
  Locate(last + 1);
  EXPECT_EQ(s.TrkToFind, 39);
  EXPECT_EQ(s.errflg, 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, DmkTrailingTest, ::testing::Values(1, 2));

// A table without a 0 entry among its first 31 gives 31 sectors; the 32nd
// entry is never read.
TEST_F(ImageTest, DmkPointerTableIsReadToAtMost31Entries) {
  Disk d = StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  Bytes image = ToDmk(d);
  for (int record = 0; record < 40; ++record) {
    std::size_t table = 16 + static_cast<std::size_t>(record) * 6400;
    for (int k = 18; k < 31; ++k) {  // entries 18 to 30 repeat entries 0 to 12
      image[table + 2 * k] = image[table + 2 * (k - 18)];
      image[table + 2 * k + 1] = image[table + 2 * (k - 18) + 1];
    }
    image[table + 62] = 0xFF;  // entry 31 would point far outside the record
    image[table + 63] = 0xFF;
  }
  ASSERT_EQ(Analyse(image), Container::DMK);
  EXPECT_EQ(s.spt, 31);
  EXPECT_EQ(s.secpertrk.at(0), 31);
  EXPECT_EQ(s.secpertrk.at(39), 31);
  EXPECT_EQ(s.trkstartsec.at(1), 31);
  EXPECT_EQ(s.trkstartsec.at(39), 39 * 31);
  // Track 17's 13 repeated sectors carry the mark as well.
  EXPECT_EQ(s.dirstartsec, 17 * 31);
  EXPECT_EQ(s.direndsec, 17 * 31 + 18 + 13 - 1);
}

// The scan leaves the density of the track length, and spt and idamptr of
// the last record visited.
TEST_F(ImageTest, DmkDensityComesFromTheTrackLength) {
  Disk d = StandardDisk({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  d.sectors.resize(d.sectors.size() - 5);  // the last record holds 13 sectors
  Bytes image = ToDmk(d);
  ASSERT_EQ(Analyse(image), Container::DMK);
  EXPECT_EQ(s.dens, 2);
  EXPECT_EQ(s.spg, 6);
  EXPECT_EQ(s.spt, 13);
  EXPECT_EQ(s.secpertrk.at(39), 18);
  const long long lastRecord = 16 + 79LL * 6400;
  EXPECT_EQ(lastRecord + s.idamptr.at(12), DmkIdOffset(image, 79, 12));

  ASSERT_EQ(Analyse(ToDmk(SingleDensity40(), {.trackLength = 3264})), Container::DMK);
  EXPECT_EQ(s.dens, 1);
  EXPECT_EQ(s.spg, 5);
}

struct BadDmk {
  const char* name;
  Bytes image;
};
void PrintTo(const BadDmk& c, std::ostream* os) { *os << c.name; }

Bytes WithIdTrack(int track) {
  Bytes image = ToDmk(SingleDensity40(), {.trackLength = 3264});
  image.at(static_cast<std::size_t>(IdOf(image, 20, 4) + 1)) = static_cast<std::uint8_t>(track);
  return image;
}

class DmkFailureTest : public ImageTest, public ::testing::WithParamInterface<BadDmk> {};

TEST_P(DmkFailureTest, EndsTheScanWithoutAMessage) {
  ASSERT_EQ(Identify(GetParam().image), Container::DMK);
  EXPECT_THROW(ScanDmkGeometry(s), RunTimeFailure);
  EXPECT_TRUE(w.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Images, DmkFailureTest,
    ::testing::Values(
        BadDmk{"IdTrack81", WithIdTrack(81)}, BadDmk{"IdTrack255", WithIdTrack(255)},
        // 81 formatted tracks and one unformatted: 82 tracks.
        BadDmk{"EightyTwoTracks",
               ToDmk(StandardDisk({.tracks = 81, .sides = 1, .sectorsPerSide = 10}),
                     {.trackLength = 3264, .unformattedTracks = 1})},
        BadDmk{"NineRecords", ToDmk(StandardDisk({.tracks = 9, .sides = 1, .sectorsPerSide = 10}),
                                    {.trackLength = 3264})},
        // The last record ends inside its last sector's ID field gap.
        BadDmk{"LastRecordCutShort",
               [] {
                 Bytes image = ToDmk(SingleDensity40(), {.trackLength = 3264});
                 image.resize(static_cast<std::size_t>(IdOf(image, 39, 9) + 10));
                 return image;
               }()},
        // A pointer that leads past the end of the image.
        BadDmk{"PointerPastTheEnd",
               [] {
                 Bytes image = ToDmk(SingleDensity40(), {.trackLength = 3264});
                 std::size_t table = 16 + 39u * 3264u;
                 image[table + 2] = 0xFF;
                 image[table + 3] = 0x7F;
                 return image;
               }()}),
    [](const auto& info) { return std::string(info.param.name); });

// tracks is the file length over a cylinder's records, rounded to the
// nearest whole number with a half going to the even one: a partial record
// at the end (here unformatted) counts when it is more than half there.
struct Rounding {
  int sides, records, extraBytes, tracks;
};
void PrintTo(const Rounding& r, std::ostream* os) {
  *os << r.sides << " sides, " << r.records << " records + " << r.extraBytes << " bytes: " << r.tracks << " tracks";
}

class DmkTrackCountTest : public ImageTest, public ::testing::WithParamInterface<Rounding> {};

TEST_P(DmkTrackCountTest, RoundsTheFileLengthToWholeCylinders) {
  const Rounding& c = GetParam();
  Bytes image = ToDmk(StandardDisk({.tracks = c.records, .sides = c.sides, .sectorsPerSide = 10}),
                      {.trackLength = 3264});
  image.resize(image.size() + static_cast<std::size_t>(c.extraBytes), 0);
  ASSERT_EQ(Analyse(image), Container::DMK);
  EXPECT_EQ(s.tracks, c.tracks);
  for (int t = c.records; t < c.tracks; ++t) EXPECT_EQ(s.trkstartsec.at(t), c.records * 10 * c.sides) << t;
}

// A cylinder is 3264 bytes per side; the header adds 16.
INSTANTIATE_TEST_SUITE_P(Lengths, DmkTrackCountTest,
                         ::testing::Values(Rounding{1, 40, 1615, 40}, Rounding{1, 40, 1616, 40},
                                           Rounding{1, 40, 1617, 41}, Rounding{1, 41, 1616, 42},
                                           Rounding{2, 40, 3248, 40}, Rounding{2, 41, 3248, 42}),
                         [](const auto& info) {
                           const Rounding& c = info.param;
                           return std::to_string(c.sides) + "Sides" + std::to_string(c.records) + "RecordsAnd" +
                                  std::to_string(c.extraBytes);
                         });

TEST_F(ImageTest, DmkOfEightyOneTracksIsAccepted) {
  ASSERT_EQ(Analyse(ToDmk(StandardDisk({.tracks = 81, .sides = 1, .sectorsPerSide = 10}), {.trackLength = 3264})),
            Container::DMK);
  EXPECT_EQ(s.tracks, 81);
  EXPECT_EQ(s.trkstartsec.at(80), 800);
}

}  // namespace
}  // namespace vorlip::testing

namespace vorlip::testing {
namespace {

// Track 0 with 10 sectors, the other tracks with 18: each track is split by
// its own count, so no sector is read from another's place.
TEST_F(ImageTest, DmkTracksOfDifferentSizesAreEachSplitByTheirOwnCount) {
  for (int sides : {1, 2}) {
    Disk d = StandardDisk({.tracks = 40, .sides = sides, .sectorsPerSide = 18, .doubleDensity = true});
    std::erase_if(d.sectors, [](const RecordedSector& r) { return r.track == 0 && r.number >= 10; });
    FillWithPatterns(d);
    ASSERT_EQ(Analyse(ToDmk(d)), Container::DMK);
    EXPECT_EQ(s.secpertrk.at(0), 10);
    EXPECT_EQ(s.secpertrk.at(1), 18);
    EXPECT_EQ(s.secpertrk.at(39), 18);
    for (int L = 0; L < static_cast<int>(d.sectors.size()); ++L) {
      Locate(L);
      ASSERT_EQ(s.errflg, 0) << sides << " sides, logical sector " << L;
      ASSERT_EQ(SectorAtFpa(), d.Data(L)) << sides << " sides, logical sector " << L;
    }
  }
}

// An unformatted track in the middle holds no logical numbers; the tracks
// around it keep theirs.
TEST_F(ImageTest, DmkUnformattedTrackInTheMiddleHoldsNoSectors) {
  Disk d = StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  FillWithPatterns(d);
  Bytes image = ToDmk(d, {.trackLength = 3264});
  const std::size_t record5 = 16 + 5 * 3264;
  std::fill(image.begin() + static_cast<long>(record5), image.begin() + static_cast<long>(record5) + 128, 0);
  ASSERT_EQ(Analyse(image), Container::DMK);
  EXPECT_EQ(s.trkstartsec.at(5), 50);
  EXPECT_EQ(s.trkstartsec.at(6), 50);
  for (int L = 0; L < 390; ++L) {
    Locate(L);
    const int heldAt = L < 50 ? L : L + 10;  // track 5's sectors are not on the image
    ASSERT_EQ(s.errflg, 0) << L;
    ASSERT_EQ(SectorAtFpa(), d.Data(heldAt)) << L;
  }
}

}  // namespace
}  // namespace vorlip::testing
