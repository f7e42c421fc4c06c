// File extraction: the save name, the record count, extents decoded with the
// granule size of their own track (or the Newdos/80 allocation units), the
// one extension link, and the limits whose breach ends the copy unsaved.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/command_fixture.h"

namespace vorlip::testing {
namespace {

std::vector<int> ExtentTable(const State& s, int count) {
  std::vector<int> out;
  for (int i = 0; i < 2 * count; ++i) out.push_back(s.extents.at(i));
  return out;
}

Bytes Join(std::vector<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(CommandTest, WorkedExampleSingleSided) {
  // 18 sectors a side on every track: the pair 0x14, 0x41 is track 20,
  // granule 2, two granules of 6: logical sectors 372 to 383.
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  d.Entry(0, 0, {.name = "EX", .ext = "", .records = 12, .extentBytes = {0x14, 0x41, 0xFF}});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  ASSERT_EQ(Copy("EX          ").outcome, CopyOutcome::Saved);
  EXPECT_EQ(ExtentTable(s, 1), (std::vector<int>{372, 383}));
  EXPECT_EQ(s.spg, 6);
  EXPECT_EQ(s.fpb, 12 * 256);
  EXPECT_EQ(Saved("EX."), Patterns(372, 383));
}

TEST_F(CommandTest, WorkedExampleDoubleSided) {
  // Two sides: track 20 starts at 720, the extent covers 732 to 743, six
  // sectors on side 0 (12 to 17) and six on side 1 (0 to 5).
  DosDisk d({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  d.Entry(0, 0, {.name = "EX", .ext = "", .records = 12, .extentBytes = {0x14, 0x41, 0xFF}});
  ASSERT_EQ(OpenImage(d.Image(Layout::DMK)).outcome, OpenOutcome::Listed);
  ASSERT_EQ(Copy("EX          ").outcome, CopyOutcome::Saved);
  EXPECT_EQ(ExtentTable(s, 1), (std::vector<int>{732, 743}));
  EXPECT_EQ(s.TrkToFind, 20);
  EXPECT_EQ(s.SideToFind, 1);
  EXPECT_EQ(s.SecToFind, 5);
  EXPECT_EQ(Saved("EX."), Patterns(732, 743));
  // Each sector came from its own place: side 0 sectors 12-17, then side 1 sectors 0-5.
  for (int i = 0; i < 12; ++i) {
    const RecordedSector& r = d.disk().Logical(732 + i);
    EXPECT_EQ(r.side, i < 6 ? 0 : 1);
    EXPECT_EQ(r.number, i < 6 ? 12 + i : i - 6);
  }
}

TEST_F(CommandTest, WorkedExampleExtensionLink) {
  // The location byte 0x43 names entry 2 of logical sector dirstartsec + 5;
  // its pairs begin at byte 86 of that sector.  The copy runs on through the
  // extension's extents and still stops at the primary entry's record count.
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  d.Entry(0, 0, {.name = "LONG", .ext = "DAT", .records = 12,
                 .extentBytes = {Pair(20, 0, 1)[0], Pair(20, 0, 1)[1], 0xFE, 0x43}});
  d.Extension(3, 2, Extents({Pair(22, 1, 1), Pair(25, 0, 2)}));
  ASSERT_EQ(d.Data(d.DirStart() + 5)[86], 22);
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  ASSERT_EQ(Copy("LONG     DAT").outcome, CopyOutcome::Saved);
  EXPECT_EQ(ExtentTable(s, 3), (std::vector<int>{200, 204, 225, 229, 250, 259}));
  EXPECT_EQ(s.dirsec, d.DirStart() + 5);
  EXPECT_EQ(Saved("LONG.DAT"), Join({Patterns(200, 204), Patterns(225, 229), Patterns(250, 251)}));
}

struct RecordCase {
  const char* name;
  int records;
  int first1, last1, first2, last2;  // copied sectors, by extent (last < first: none)
};
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordCountTest : public CommandTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordCountTest, CopiesUpToTheRecordCount) {
  // Two extents: track 20 granules 0-1 (200-209), track 24 granule 1 (245-249).
  const RecordCase& c = GetParam();
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  d.Entry(0, 0, {.name = "F", .ext = "DAT", .records = c.records, .extentBytes = Extents({Pair(20, 0, 2), Pair(24, 1, 1)})});
  ASSERT_EQ(OpenImage(d.Image(Layout::DMK, {.trackLength = 3264})).outcome, OpenOutcome::Listed);
  CopyResult r = Copy("F        DAT");
  ASSERT_EQ(r.outcome, CopyOutcome::Saved) << r.error;
  const Bytes expected = Join({Patterns(c.first1, c.last1), Patterns(c.first2, c.last2)});
  EXPECT_EQ(Saved("F.DAT"), expected);
  EXPECT_EQ(s.fpb, static_cast<double>(expected.size()));
  EXPECT_EQ(r.bytes, static_cast<long long>(expected.size()));
  EXPECT_TRUE(w.messages.empty());  // running out of extents is not reported
}

INSTANTIATE_TEST_SUITE_P(Counts, RecordCountTest,
                         ::testing::Values(RecordCase{"InsideTheFirstExtent", 3, 200, 202, 0, -1},
                                           RecordCase{"EndOfTheFirstExtent", 10, 200, 209, 0, -1},
                                           RecordCase{"InsideTheSecondExtent", 12, 200, 209, 245, 246},
                                           RecordCase{"EqualToTheExtents", 15, 200, 209, 245, 249},
                                           RecordCase{"AboveTheExtents", 40, 200, 209, 245, 249},
                                           RecordCase{"Zero", 0, 200, 209, 245, 249}),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST_F(CommandTest, EmptyExtentListSavesAnEmptyFile) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  d.Entry(0, 0, {.name = "EMPTY", .ext = "DAT", .records = 0, .extentBytes = {0xFF}});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  CopyResult r = Copy("EMPTY    DAT");
  ASSERT_EQ(r.outcome, CopyOutcome::Saved) << r.error;
  EXPECT_EQ(s.fpb, 0);
  EXPECT_TRUE(Saved("EMPTY.DAT").empty());
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(CommandTest, SaveNameFromNameAndExtension) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  d.Entry(0, 0, {.name = "PROG", .ext = "BAS", .records = 5, .extentBytes = Extents({Pair(20, 0, 1)})});
  d.Entry(0, 1, {.name = "PROG", .ext = "", .records = 5, .extentBytes = Extents({Pair(20, 0, 1)})});
  d.Entry(0, 2, {.name = "A B", .ext = "", .records = 5, .extentBytes = Extents({Pair(20, 0, 1)})});
  d.Entry(0, 3, {.name = "X", .ext = "Y Z", .records = 5, .extentBytes = Extents({Pair(20, 0, 1)})});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  const std::pair<const char*, const char*> rows[] = {
      {"PROG     BAS", "PROG.BAS"}, {"PROG        ", "PROG."}, {"A B         ", "AB."}, {"X        Y Z", "X.YZ"}};
  for (const auto& [text, name] : rows) {
    ASSERT_EQ(Copy(text).outcome, CopyOutcome::Saved) << text;
    EXPECT_EQ(s.Copyfilename, name);
    EXPECT_EQ(s.Filename, name);
    EXPECT_EQ(Saved(name), Patterns(200, 204)) << name;
  }
}

TEST_F(CommandTest, GranuleSizeFollowsEachExtentsOwnTrack) {
  // 18 sectors a side, except track 20 (10 sectors) and track 21 (12).
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  auto& sectors = d.disk().sectors;
  std::vector<RecordedSector> kept;
  for (const auto& r : sectors)
    if (!(r.track == 20 && r.number >= 10) && !(r.track == 21 && r.number >= 12)) kept.push_back(r);
  sectors = kept;
  FillWithPatterns(d.disk());
  for (int k = 2; k < 18; ++k) d.disk().Data(d.DirStart() + k) = Bytes(256, 0);
  const int start20 = 360, start21 = 370, start22 = 382;
  // Track 20 (5 a granule); track 21 keeps the 5 (neither 10 nor 18); track 5
  // has 6; track 21 again keeps that 6; the last track, 39, has 6.
  const int start39 = start22 + 17 * 18;
  d.Entry(0, 0, {.name = "MIXED", .ext = "DAT",
                 .extentBytes = ExtentsThenLink({Pair(20, 1, 1), Pair(21, 0, 1), Pair(5, 1, 1), Pair(21, 0, 1)}, 1, 0)});
  d.Extension(1, 0, Extents({Pair(39, 2, 1)}));
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  ASSERT_EQ(s.secpertrk.at(20), 10);
  ASSERT_EQ(s.trkstartsec.at(22), start22);
  CopyResult r = Copy("MIXED    DAT");
  ASSERT_EQ(r.outcome, CopyOutcome::Saved) << r.error;
  EXPECT_EQ(ExtentTable(s, 5), (std::vector<int>{start20 + 5, start20 + 9, start21, start21 + 4, 96, 101, start21,
                                             start21 + 5, start39 + 12, start39 + 17}));
  EXPECT_EQ(Saved("MIXED.DAT"), Join({Patterns(start20 + 5, start20 + 9), Patterns(start21, start21 + 4),
                                      Patterns(96, 101), Patterns(start21, start21 + 5), Patterns(start39 + 12, start39 + 17)}));
  EXPECT_EQ(s.TrkToFind, 39);
}

TEST_F(CommandTest, NewdosExtentsCountAllocationUnitsOnJv1) {
  // spl = 5 x 2: the pair (3, granule 1, 2 granules) starts at 3 x 10 + 5.
  DosDisk d = DosDisk::Jv1();
  d.NewdosMarker(0, 2);
  d.Entry(0, 0, {.name = "N", .ext = "DAT", .extentBytes = Extents({Pair(3, 1, 2)})});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV1)).outcome, OpenOutcome::Listed);
  ASSERT_EQ(Copy("N        DAT").outcome, CopyOutcome::Saved);
  EXPECT_EQ(ExtentTable(s, 1), (std::vector<int>{35, 44}));
  EXPECT_EQ(Saved("N.DAT"), Patterns(35, 44));
}

TEST_F(CommandTest, NewdosGranulesAreFiveWhateverTheTrackSize) {
  // spl = 5 x 3 on a disk of 18 sectors a side: unit 30 starts at 450.
  DosDisk d({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  d.NewdosMarker(1, 3);
  d.Entry(0, 0, {.name = "N", .ext = "DAT", .extentBytes = Extents({Pair(30, 2, 1), Pair(90, 0, 2)})});
  ASSERT_EQ(OpenImage(d.Image(Layout::DMK)).outcome, OpenOutcome::Listed);
  ASSERT_EQ(Copy("N        DAT").outcome, CopyOutcome::Saved);
  EXPECT_EQ(s.spg, 5);
  EXPECT_EQ(ExtentTable(s, 2), (std::vector<int>{460, 464, 1350, 1359}));
  EXPECT_EQ(Saved("N.DAT"), Join({Patterns(460, 464), Patterns(1350, 1359)}));
}

TEST_F(CommandTest, TenExtentsAreCopied) {
  // Four pairs in the entry, five in the extension, and one more that runs on
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  // into the bytes after the extension entry (slot 5: location byte 0xA1).
  d.Entry(0, 0, {.name = "TEN", .ext = "DAT", .extentBytes = ExtentsThenLink({Pair(20, 0, 1), Pair(20, 1, 1), Pair(21, 0, 1), Pair(21, 1, 1)}, 1, 5)});
  ASSERT_EQ(d.Data(d.EntrySector(0))[31], 0xA1);
  Bytes ext = Join({Pair(22, 0, 1), Pair(22, 1, 1), Pair(23, 0, 1), Pair(23, 1, 1), Pair(24, 0, 1)});
  d.Extension(1, 5, ext);
  Bytes& sector = d.disk().Data(d.EntrySector(1));
  const Bytes more = Join({Pair(24, 1, 1), {0xFF}});
  std::copy(more.begin(), more.end(), sector.begin() + 6 * 32);
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  CopyResult r = Copy("TEN      DAT");
  ASSERT_EQ(r.outcome, CopyOutcome::Saved) << r.error;
  EXPECT_EQ(Saved("TEN.DAT"), Patterns(200, 249));
}

struct FailureCase {
  const char* name;
  std::function<void(DosDisk&)> build;  // puts the entry "BAD DAT" on a 40-track disk of 10 sectors
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ExtractionFailureTest : public CommandTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExtractionFailureTest, EndsWithTheMessageAndNothingSaved) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  // Sectors 5-9 on the ordinary and the Newdos/80 layout alike.
  d.Entry(7, 7, {.name = "GOOD", .ext = "DAT", .records = 5, .extentBytes = Extents({Pair(0, 1, 1)})});
  GetParam().build(d);
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  CopyResult r = Copy("BAD      DAT");
  EXPECT_EQ(r.outcome, CopyOutcome::ReadFailed);
  EXPECT_FALSE(r.error.empty());
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], messages::CopyReadFailed());
  EXPECT_TRUE(w.saveDialogs.empty());
  EXPECT_TRUE(OutputNames().empty());
  // The next copy works.
  ASSERT_EQ(Copy("GOOD     DAT").outcome, CopyOutcome::Saved);
  EXPECT_EQ(Saved("GOOD.DAT"), Patterns(5, 9));
}

void Bad(DosDisk& d, int records, const Bytes& extentBytes) {
  d.Entry(0, 0, {.name = "BAD", .ext = "DAT", .records = records, .extentBytes = extentBytes});
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ExtractionFailureTest,
    ::testing::Values(
        FailureCase{"TrackAtTheImagesTrackCount", [](DosDisk& d) { Bad(d, 0, Extents({Pair(40, 0, 1)})); }},
        FailureCase{"TrackAbove80", [](DosDisk& d) { Bad(d, 0, Extents({Pair(20, 0, 1), Pair(81, 0, 1)})); }},
        FailureCase{"LinkMarkWhereAPairStarts", [](DosDisk& d) { Bad(d, 0, {0xFE, 0x00, 0xFF}); }},
        FailureCase{"RecordCountAbove32767", [](DosDisk& d) { Bad(d, 0x8000, Extents({Pair(20, 0, 1)})); }},
        FailureCase{"SecondLinkInTheExtension",
                    [](DosDisk& d) {
                      Bad(d, 0, ExtentsThenLink({Pair(20, 0, 1)}, 1, 0));
                      d.Extension(1, 0, {Pair(21, 0, 1)[0], Pair(21, 0, 1)[1], 0xFE, 0x00, 0xFF});
                    }},
        FailureCase{"ElevenExtents",
                    [](DosDisk& d) {
                      Bad(d, 0, ExtentsThenLink({Pair(20, 0, 1), Pair(20, 1, 1), Pair(21, 0, 1), Pair(21, 1, 1)}, 1, 0));
                      d.Extension(1, 0, Join({Pair(22, 0, 1), Pair(22, 1, 1), Pair(23, 0, 1), Pair(23, 1, 1), Pair(24, 0, 1)}));
                      const Bytes more = Join({Pair(24, 1, 1), Pair(25, 0, 1), {0xFF}});
                      std::copy(more.begin(), more.end(), d.disk().Data(d.EntrySector(1)).begin() + 32);
                    }},
        FailureCase{"FileSectorMissing",
                    [](DosDisk& d) {
                      Bad(d, 0, Extents({Pair(20, 0, 1)}));
                      d.disk().Logical(203).number = 60;
                    }},
        FailureCase{"ExtentBeyondTheLastSector", [](DosDisk& d) { Bad(d, 0, Extents({Pair(39, 1, 2)})); }},
        FailureCase{"Newdos80UnitBeyondTheDisk",
                    [](DosDisk& d) {
                      d.NewdosMarker(0, 2);
                      Bad(d, 0, Extents({Pair(40, 0, 1)}));
                    }},
        FailureCase{"Newdos80SectorNumberOverflow",
                    [](DosDisk& d) {
                      d.NewdosMarker(0, 255);
                      Bad(d, 0, Extents({Pair(200, 0, 1)}));  // 200 x 1275
                    }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(CommandTest, ExtentBeyondTheLastTrackOfAJv1DiskFails) {
  // Sectors 400 on would be placed on track 39 again, on the side a JV1 disk
  // does not have, and read as sectors 390 on.
  DosDisk d = DosDisk::Jv1();
  d.Entry(0, 0, {.name = "OVER", .ext = "DAT", .extentBytes = Extents({Pair(39, 1, 2)})});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV1)).outcome, OpenOutcome::Listed);
  EXPECT_EQ(Copy("OVER     DAT").outcome, CopyOutcome::ReadFailed);
  EXPECT_EQ(w.messages, std::vector<Message>{messages::CopyReadFailed()});
  EXPECT_TRUE(OutputNames().empty());
}

TEST_F(CommandTest, ExtentPastTheEndOfAShortJv1ImageFails) {
  DosDisk d = DosDisk::Jv1();
  d.Entry(0, 0, {.name = "CUT", .ext = "DAT", .extentBytes = Extents({Pair(30, 0, 2)})});
  Bytes image = d.Image(Layout::JV1);
  image.resize(305 * 256);
  ASSERT_EQ(OpenImage(image).outcome, OpenOutcome::Listed);
  EXPECT_EQ(Copy("CUT      DAT").outcome, CopyOutcome::ReadFailed);
  EXPECT_EQ(w.messages, std::vector<Message>{messages::CopyReadFailed()});
  EXPECT_TRUE(OutputNames().empty());
}

}  // namespace
}  // namespace vorlip::testing

namespace vorlip::testing {
namespace {

// The ID of a file sector is there but its data mark is not: its data is not
// where the locator points, so nothing is saved.
TEST_F(CommandTest, DmkFileSectorWithoutDataMarkFails) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  d.Entry(0, 0, {.name = "BAD", .ext = "DAT", .records = 0, .extentBytes = Extents({Pair(20, 0, 1)})});
  Bytes image = d.Image(Layout::DMK, {.trackLength = 3264});
  const long long id = DmkIdOffset(image, 20, 3);  // logical sector 203
  image[static_cast<std::size_t>(id + 24)] = 0x00;
  ASSERT_EQ(OpenImage(image).outcome, OpenOutcome::Listed);
  CopyResult r = Copy("BAD      DAT");
  EXPECT_EQ(r.outcome, CopyOutcome::ReadFailed) << r.error;
  EXPECT_NE(r.error.find("data address mark"), std::string::npos) << r.error;
  EXPECT_EQ(w.messages, std::vector<Message>{messages::CopyReadFailed()});
  EXPECT_TRUE(OutputNames().empty());
}

// A file of the disk named like the image, saved into the image's folder:
// the image is never replaced, whatever the answer to the overwrite question.
TEST_F(CommandTest, CopyIsNeverSavedOverTheImage) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  d.Entry(0, 0, {.name = "DISK", .ext = "DSK", .records = 5, .extentBytes = Extents({Pair(20, 0, 1)})});
  const Bytes image = d.Image(Layout::JV3);
  ASSERT_EQ(OpenImage(image, "DISK.DSK").outcome, OpenOutcome::Listed);
  ASSERT_TRUE(Select("DISK     DSK"));
  w.answers.push_back(Answer::Yes);
  w.dialogAnswers.push_back(images.File("DISK.DSK"));
  CopyResult r = CopyCommand(s, w);
  EXPECT_EQ(r.outcome, CopyOutcome::SaveFailed);
  EXPECT_EQ(w.messages, std::vector<Message>{messages::SaveFailed()});
  EXPECT_EQ(ReadFile(images.File("DISK.DSK")), image);
}

}  // namespace
}  // namespace vorlip::testing
