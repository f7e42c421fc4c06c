// SplitLogicalSector and FindSector: the three addressing schemes, their
// not-found answers and failures, and every sector of built images found at
// its own bytes.
#include <gtest/gtest.h>

#include <functional>

#include "support/image_fixture.h"

namespace vorlip::testing {
namespace {

const Message kJv3NotFound{"** ERROR **  Not found, or File format faulty", "Error", Buttons::Ok, Icon::None,
                           Answer::Ok};

// ---- SplitLogicalSector ----------------------------------------------------

class SplitTest : public ::testing::Test {
 protected:
  // 40 tracks, two sides of 18 sectors.
  SplitTest() {
    s.tracks = 40;
    s.sides = 2;
    for (int t = 0; t < 40; ++t) {
      s.secpertrk.at(t) = 18;
      s.trkstartsec.at(t) = static_cast<int16>(36 * t);
    }
  }
  State s;
};

struct SplitCase {
  int L, track, side, sector;
};

TEST_F(SplitTest, NumbersRunThroughSideZeroThenSideOne) {
  for (const SplitCase& c : std::vector<SplitCase>{{0, 0, 0, 0},
                                                   {17, 0, 0, 17},
                                                   {18, 0, 1, 0},
                                                   {629, 17, 0, 17},
                                                   {630, 17, 1, 0},
                                                   {648, 18, 0, 0},
                                                   {1403, 38, 1, 17},
                                                   {1404, 39, 0, 0},
                                                   {1439, 39, 1, 17},
                                                   // Past the last track: still split on it.
                                                   {1440, 39, 1, 18}}) {
    SplitLogicalSector(s, static_cast<int16>(c.L));
    EXPECT_EQ(s.TrkToFind, c.track) << c.L;
    EXPECT_EQ(s.SideToFind, c.side) << c.L;
    EXPECT_EQ(s.SecToFind, c.sector) << c.L;
  }
}

// A disk numbering its sectors from 1 is searched for position + 1 (JV3 and
// DMK); a JV1 position is never a recorded number.
TEST_F(SplitTest, FirstSectorNumberIsAddedForRecordedNumbers) {
  s.firstsecnum = 1;
  SplitLogicalSector(s, 630);
  EXPECT_EQ(s.SideToFind, 1);
  EXPECT_EQ(s.SecToFind, 1);
  SplitLogicalSector(s, 629);
  EXPECT_EQ(s.SideToFind, 0);
  EXPECT_EQ(s.SecToFind, 18);
  s.jv1 = 1;
  SplitLogicalSector(s, 630);
  EXPECT_EQ(s.SecToFind, 0);
}

TEST_F(SplitTest, NegativeNumbersAndAnImageWithoutTracksFail) {
  EXPECT_THROW(SplitLogicalSector(s, -1), RunTimeFailure);
  s.tracks = 0;
  EXPECT_THROW(SplitLogicalSector(s, 5), RunTimeFailure);
}

// ---- JV1 --------------------------------------------------------------------

class Jv1FindTest : public ImageTest {
 protected:
  void SetUp() override { ASSERT_EQ(Analyse(ToJv1(Jv1Disk(40))), Container::JV1); }
  void Find(int track, int sector) {
    s.TrkToFind = static_cast<int16>(track);
    s.SecToFind = static_cast<int16>(sector);
    s.SideToFind = 1;  // ignored
    FindSector(s, w);
  }
};

TEST_F(Jv1FindTest, OffsetIsComputedWithoutReadingTheImage) {
  s.datamarkDmk = 0xFA;
  s.datamarkjv = 32;
  for (auto [track, sector, fpa] : std::vector<std::tuple<int, int, double>>{
           {17, 2, 44032}, {127, 9, 327424}, {0, 0, 0}, {39, 9, 102144}, {-128, 0, -327680}, {0, 127, 32512}}) {
    s.errflg = 1;
    Find(track, sector);
    EXPECT_EQ(s.fpa, fpa) << track << "/" << sector;
    EXPECT_EQ(s.errflg, 0);  // also beyond the end of the 40-track file
  }
  EXPECT_EQ(s.datamarkDmk, 0xFA);
  EXPECT_EQ(s.datamarkjv, 32);
}

TEST_F(Jv1FindTest, SixteenBitProductOverflowFailsAndKeepsFpa) {
  for (auto [track, sector] : std::vector<std::pair<int, int>>{{128, 0}, {0, 128}, {-129, 0}, {300, 300}}) {
    s.fpa = 1234;
    EXPECT_THROW(Find(track, sector), RunTimeFailure) << track << "/" << sector;
    EXPECT_EQ(s.fpa, 1234);
  }
}

// ---- DMK ----------------------------------------------------------------------

class DmkFindTest : public ImageTest {
 protected:
  void SetUp() override {
    disk = StandardDisk({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
    FillWithPatterns(disk);
    image = ToDmk(disk);
  }
  void Analysed() { ASSERT_EQ(Analyse(image), Container::DMK); }
  void Find(int track, int side, int sector) {
    s.TrkToFind = static_cast<int16>(track);
    s.SideToFind = static_cast<int16>(side);
    s.SecToFind = static_cast<int16>(sector);
    FindSector(s, w);
  }
  // Offset of the ID address mark of `position` on `track`, `side`.
  long long Id(int track, int side, int position) const { return DmkIdOffset(image, 2 * track + side, position); }
  void Patch(long long offset, std::uint8_t byte) { image.at(static_cast<std::size_t>(offset)) = byte; }

  Disk disk;
  Bytes image;
};

// Two sides of 6400 bytes: track 17 side 0 begins at 217616, side 1 at
// 224016; the ID is looked for at the offsets of that record's table.
TEST_F(DmkFindTest, RecordOfTrackAndSide) {
  Analysed();
  const auto idOf = [&](long long record, int k) {
    return record + image.at(static_cast<std::size_t>(record + 2 * k)) +
           256 * (image.at(static_cast<std::size_t>(record + 2 * k + 1)) & 0x7F);
  };
  s.datamarkjv = 32;
  Find(17, 1, 4);
  EXPECT_EQ(s.errflg, 0);
  EXPECT_EQ(s.fpa, idOf(224016, 4) + 45);
  EXPECT_EQ(s.datamarkDmk, 0xFB);
  EXPECT_EQ(SectorAtFpa(), disk.Data(17 * 36 + 18 + 4));
  EXPECT_EQ(s.datamarkjv, 32);

  Find(17, 0, 0);
  EXPECT_EQ(s.fpa, idOf(217616, 0) + 45);
  EXPECT_EQ(s.datamarkDmk, 0xFA);
}

// Only the sector number of an ID is compared, the first match wins, and a
// miss still runs the data mark search after the last ID of the table.
TEST_F(DmkFindTest, NotFoundAndFirstMatch) {
  Patch(Id(3, 0, 2) + 1, 9);  // track byte: not looked at
  Patch(Id(3, 0, 5) + 3, 4);  // a second sector 4 after the first
  Analysed();
  Find(3, 0, 2);
  EXPECT_EQ(s.errflg, 0);
  EXPECT_EQ(s.fpa, Id(3, 0, 2) + 45);
  Find(3, 0, 4);
  EXPECT_EQ(s.fpa, Id(3, 0, 4) + 45);

  Find(3, 0, 25);
  EXPECT_EQ(s.errflg, 1);
  EXPECT_EQ(s.fpa, Id(3, 0, 17) + 45);
  EXPECT_EQ(s.datamarkDmk, 0xFB);
  Find(3, 0, -1);
  EXPECT_EQ(s.errflg, 1);
}

// The data mark is looked for from 3 bytes before its place to 2 after.
TEST_F(DmkFindTest, DataMarkWindow) {
  const long long id = Id(5, 0, 7);
  Patch(id + 44, 0x00);
  Patch(id + 45, 0x11);  // first data bytes: no marks
  Patch(id + 46, 0x22);
  Patch(id + 47, 0x33);
  struct Case {
    int distance;  // of the mark from the ID address mark, 0: none
    long long fpa;
    int mark;
  };
  for (const Case& c : std::vector<Case>{{41, id + 42, 0xF8}, {46, id + 47, 0xFA}, {43, id + 44, 0xFB},
                                         {40, id + 48, 0x33}, {0, id + 48, 0x33}}) {
    Bytes patched = image;
    if (c.distance) patched.at(static_cast<std::size_t>(id + c.distance)) = static_cast<std::uint8_t>(c.mark);
    ASSERT_EQ(Analyse(patched), Container::DMK);
    Find(5, 0, 7);
    EXPECT_EQ(s.errflg, 0) << c.distance;
    EXPECT_EQ(s.fpa, c.fpa) << c.distance;
    EXPECT_EQ(s.datamarkDmk, c.distance == 40 || c.distance == 0 ? 0x33 : c.mark) << c.distance;
  }
}

// An unformatted record holds nothing; a record past the end fails.
TEST_F(DmkFindTest, UnformattedRecordAndRecordPastTheEnd) {
  for (int i = 0; i < 128; ++i) Patch(16 + (2 * 20 + 1) * 6400LL + i, 0);  // track 20 side 1
  Analysed();
  Find(20, 1, 0);
  EXPECT_EQ(s.errflg, 1);
  Find(20, 0, 0);
  EXPECT_EQ(s.errflg, 0);
  EXPECT_THROW(Find(40, 0, 0), RunTimeFailure);
  EXPECT_THROW(Find(-1, 0, 0), RunTimeFailure);
  EXPECT_THROW(Find(20000, 0, 0), RunTimeFailure);
  EXPECT_TRUE(w.messages.empty());
}

// ---- JV3 ----------------------------------------------------------------------

class Jv3FindTest : public ImageTest {
 protected:
  void Find(int track, int side, int sector) {
    s.TrkToFind = static_cast<int16>(track);
    s.SideToFind = static_cast<int16>(side);
    s.SecToFind = static_cast<int16>(sector);
    FindSector(s, w);
  }
};

TEST_F(Jv3FindTest, FirstOfTwoEqualEntriesWins) {
  Disk d = StandardDisk({.tracks = 5, .sides = 1, .sectorsPerSide = 10});
  FillWithPatterns(d);
  d.Logical(25).number = 3;  // track 2 has sector 3 at positions 3 and 5
  ASSERT_EQ(Analyse(ToJv3(d)), Container::JV3);
  s.datamarkDmk = 0xFA;
  Find(2, 0, 3);
  EXPECT_EQ(s.errflg, 0);
  EXPECT_EQ(s.fpa, 8704 + 256 * 23);
  EXPECT_EQ(s.datamarkDmk, 0xFA);
}

TEST_F(Jv3FindTest, OtherSideOnlyIsNotFoundButGivesItsMark) {
  ASSERT_EQ(Analyse(ToJv3(StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10}))), Container::JV3);
  s.datamarkjv = 0;
  Find(17, 1, 0);
  EXPECT_EQ(s.errflg, 1);
  EXPECT_EQ(s.datamarkjv, 32);
  EXPECT_EQ(s.fpa, 8706);  // the first entry past 8704 was the last examined
  EXPECT_TRUE(w.messages.empty());
  Find(17, 0, 0);
  EXPECT_EQ(s.errflg, 0);
  EXPECT_EQ(s.datamarkjv, 32);
  Find(16, 0, 0);
  EXPECT_EQ(s.datamarkjv, 0);
}

TEST_F(Jv3FindTest, LastEntryOfAFullTable) {
  Bytes image = ToJv3(StandardDisk({.tracks = 81, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true}));
  ASSERT_EQ(image.size(), 751360u);
  ASSERT_EQ(Analyse(image), Container::JV3);
  Find(80, 1, 2);  // entry 2900
  EXPECT_EQ(s.errflg, 0);
  EXPECT_EQ(s.fpa, 751104);
}

TEST_F(Jv3FindTest, DataAtOrBeyondTheEndIsNotFoundWithoutAMessage) {
  Bytes image = ToJv3(StandardDisk({.tracks = 2, .sides = 1, .sectorsPerSide = 10}));
  image.resize(8704);
  ASSERT_EQ(Analyse(image), Container::JV3);
  Find(0, 0, 0);
  EXPECT_EQ(s.errflg, 1);
  EXPECT_EQ(s.fpa, 8704);
  EXPECT_TRUE(w.messages.empty());
}

// A table that ends before a match shows the message once (FindSector) or
// not at all (the quiet search).
TEST_F(Jv3FindTest, FileEndingInsideTheTable) {
  Bytes image = ToJv3(StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10}));
  image.resize(300);
  image[297] = 0xFF;  // the table's last entry
  ASSERT_EQ(Analyse(image), Container::JV3);
  Find(30, 0, 0);
  EXPECT_EQ(s.errflg, 1);
  EXPECT_EQ(s.fpa, 300);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], kJv3NotFound);

  s.TrkToFind = 30;
  FindSectorQuietly(s);
  EXPECT_EQ(s.errflg, 1);
  EXPECT_EQ(w.messages.size(), 1u);
}

TEST_F(Jv3FindTest, EntryCutByTheEndOfTheFileFails) {
  Bytes image = ToJv3(StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10}));
  image.resize(301);
  image[297] = 0xFF;
  ASSERT_EQ(Analyse(image), Container::JV3);
  EXPECT_THROW(Find(30, 0, 0), RunTimeFailure);
  EXPECT_TRUE(w.messages.empty());
}

// ---- Every sector of an image, found at its own bytes -------------------------

struct RoundTrip {
  const char* name;
  std::function<Disk()> disk;
  std::function<Bytes(const Disk&)> container;
  int firstsecnum;
};
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

Disk Patterned(const DiskShape& shape) {
  Disk d = StandardDisk(shape);
  FillWithPatterns(d);
  return d;
}

Disk MixedDensity() {
  Disk d = StandardDisk({.tracks = 1, .sides = 1, .sectorsPerSide = 10});
  Disk rest = StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  for (const auto& sector : rest.sectors)
    if (sector.track > 0) d.sectors.push_back(sector);
  FillWithPatterns(d);
  return d;
}

const DiskShape kSingle{.tracks = 40, .sides = 1, .sectorsPerSide = 10};
const DiskShape kDouble{.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true};
const DiskShape kDoubleFromOne{.tracks = 40, .sides = 2, .sectorsPerSide = 18, .firstSector = 1, .doubleDensity = true};
const DiskShape kSingleFromOne{.tracks = 80, .sides = 2, .sectorsPerSide = 10, .firstSector = 1};

Bytes Dmk(const Disk& d, DmkOptions o) {
  o.trackLength = d.sectors.at(0).doubleDensity ? 6400 : 3264;
  return ToDmk(d, o);
}

std::vector<RoundTrip> RoundTrips() {
  return {
      {"Jv1FortyTracks", [] { return Jv1Disk(40); }, ToJv1, 0},
      {"Jv1EightyTracks", [] { return Jv1Disk(80); }, ToJv1, 0},
      {"Jv3SingleSided", [] { return Patterned(kSingle); }, ToJv3, 0},
      {"Jv3DoubleSided", [] { return Patterned(kDouble); }, ToJv3, 0},
      {"Jv3NumberedFromOne", [] { return Patterned(kDoubleFromOne); }, ToJv3, 1},
      {"Jv3MixedDensity", MixedDensity, ToJv3, 0},
      {"DmkSingleDensity", [] { return Patterned(kSingle); }, [](const Disk& d) { return Dmk(d, {}); }, 0},
      {"DmkDoubleSided", [] { return Patterned(kDouble); }, [](const Disk& d) { return Dmk(d, {}); }, 0},
      {"DmkNumberedFromOne", [] { return Patterned(kSingleFromOne); }, [](const Disk& d) { return Dmk(d, {}); },
       1},
      {"DmkDataMarkOneByteLate", [] { return Patterned(kDouble); },
       [](const Disk& d) { return Dmk(d, {.lateDataMark = 1}); }, 0},
      // ID fields of later tracks are not where track 0 has them.
      {"DmkIdJitter", [] { return Patterned(kDouble); }, [](const Disk& d) { return Dmk(d, {.idJitter = 3}); }, 0},
      {"DmkIdJitterOneByte", [] { return Patterned(kSingle); },
       [](const Disk& d) { return Dmk(d, {.idJitter = 1}); }, 0},
  };
}

class RoundTripTest : public ImageTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, EverySectorIsFoundAtItsOwnBytes) {
  const RoundTrip& c = GetParam();
  Disk disk = c.disk();
  Bytes image = c.container(disk);
  ASSERT_NE(Analyse(image), Container::Rejected);
  s.firstsecnum = static_cast<int16>(c.firstsecnum);  // as the directory location finds it
  const bool jv3 = s.jv1 == 0 && s.dmkflag == 0;
  int wrong = 0;
  for (int L = 0; L < static_cast<int>(disk.sectors.size()) && wrong < 5; ++L) {
    Locate(L);
    const RecordedSector& sector = disk.sectors[static_cast<std::size_t>(L)];
    bool ok = s.errflg == 0 && SectorAtFpa() == sector.data;
    if (jv3) ok = ok && s.datamarkjv == (sector.dirMark ? 32 : 0);
    if (s.dmkflag) ok = ok && s.datamarkDmk == (sector.dirMark ? 0xFA : 0xFB);
    if (!ok) {
      ++wrong;
      ADD_FAILURE() << "logical sector " << L << ": track " << s.TrkToFind << " side " << s.SideToFind
                    << " sector " << s.SecToFind << " errflg " << s.errflg << " fpa " << s.fpa;
    }
  }
  EXPECT_TRUE(w.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Images, RoundTripTest, ::testing::ValuesIn(RoundTrips()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlip::testing
