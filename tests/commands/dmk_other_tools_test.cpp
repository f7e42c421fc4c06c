// DMK files other tools write, opened and copied through the Open and Copy
// commands: each kind lists its files and copies their bytes by the second
// reading; both sides of the guard that lets that reading run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "image/dmk_other_tools.h"
#include "support/command_fixture.h"
#include "support/image_fixture.h"
#include "testkit/layout48_disk.h"
#include "testkit/other_tools_dmk.h"

namespace vorlip::testing {
namespace {

class OtherToolsKind : public CommandTest, public ::testing::WithParamInterface<OtherToolsDisk> {};

TEST_P(OtherToolsKind, ListsAndCopiesByTheSecondReadingAlone) {
  const OtherToolsDisk& kind = GetParam();
  const OpenResult opened = OpenImage(kind.image);
  ASSERT_TRUE(opened.outcome == OpenOutcome::Listed || opened.outcome == OpenOutcome::PartialListing) << opened.error;
  EXPECT_EQ(opened.reading, kOtherToolsDmkReading);
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(w.Txtfiletype, "DMK");
  // One reading's drawing: the load's clear, then one summary.
  EXPECT_EQ(w.clears, 1);
  std::vector<std::string> printed = {kind.summary};
  if (kind.newdos) printed.push_back("Newdos/80");
  EXPECT_EQ(w.Printed(), printed);

  std::vector<std::string> texts;
  for (const auto& f : kind.files) texts.push_back(f.listText);
  std::sort(texts.begin(), texts.end(), ListTextLess);
  EXPECT_EQ(ListTexts(s.List1), texts);
  EXPECT_EQ(w.shownList1, texts);

  for (const auto& f : kind.files) {
    const CopyResult copied = Copy(f.listText);
    ASSERT_EQ(copied.outcome, CopyOutcome::Saved) << f.listText << ": " << copied.error;
    EXPECT_EQ(ReadFile(copied.path), f.data) << f.listText;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OtherToolsKind, ::testing::ValuesIn(OtherToolsDisks()), [](const auto& info) {
  std::string name;
  for (char c : info.param.name) name += c == '-' ? '_' : c;
  return name;
});

// Each kind names the rules it needs; a rule that is not named there would
// show that the kind does not exercise what it was built for.
TEST_F(CommandTest, EachKindChangesWhatItWasBuiltFor) {
  namespace rule = other_tools_rule;
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"tracks-6528", {rule::kTrackLength}},
      {"marks-at-33", {rule::kDataMarkWindow}},
      {"blank-backs", {rule::kBlankBacks}},
      {"directory-across-tracks", {rule::kDirectoryRunBack}},
      {"odd-track-bytes", {rule::kNumberingByRecord}},
      {"tracks-6380-two-sides", {rule::kTrackLength}},
      {"doubled-single-density", {rule::kDoubledIds, rule::kDensityFromPointers}},
      {"mixed-density-newdos",
       {rule::kDoubledIds, rule::kDensityFromPointers, rule::kNumberingByRecord, rule::kNewdosLumpsFromTrack}},
      {"stray-mark-newdos", {rule::kNewdosDirectoryByLump}},
  };
  for (const auto& kind : OtherToolsDisks()) {
    OpenImage(kind.image);
    std::vector<std::string> want;
    for (const auto& [name, rules] : expected)
      if (name == kind.name) want = rules;
    std::vector<std::string> got = s.dmkOtherTools.changes;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << kind.name;
  }
}

OtherToolsDisk Kind(const std::string& name) {
  for (auto& kind : OtherToolsDisks())
    if (kind.name == name) return kind;
  throw std::invalid_argument(name);
}

// The standard reading's summary of the disk that lists nothing.
const char* const kStandardSummary = " 40 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 6";

TEST_F(CommandTest, AFileFailingTheStructureTestStillGetsTheNoHeaderMessage) {
  struct Fault {
    const char* name;
    void (*apply)(Bytes&);
  };
  const Fault faults[] = {
      {"first byte neither 0x00 nor 0xFF", [](Bytes& b) { b[0] = 0x01; }},
      {"a byte past the last record", [](Bytes& b) { b.push_back(0); }},
      {"first pointer below 128", [](Bytes& b) { b[16] = 0x40, b[17] = 0x80; }},
      {"first pointer past the record", [](Bytes& b) { b[16] = 0x80, b[17] = 0x99; }},
      {"no ID mark where the first pointer leads", [](Bytes& b) { b[16 + 144] = 0x00; }},
      {"track length of 128", [](Bytes& b) { b[2] = 0x80, b[3] = 0x00, b[9] = 0x01; }},
      {"track length above 16384", [](Bytes& b) { b[2] = 0x01, b[3] = 0x40; }},
  };
  for (const Fault& f : faults) {
    Bytes image = Kind("tracks-6528").image;
    f.apply(image);
    w.messages.clear();
    const OpenResult opened = OpenImage(image);
    EXPECT_EQ(opened.outcome, OpenOutcome::Rejected) << f.name;
    EXPECT_EQ(opened.reading, kStandardReading) << f.name;
    EXPECT_EQ(w.messages, std::vector<Message>{messages::NoHeader()}) << f.name;
    EXPECT_EQ(s.List1.ListCount(), 0) << f.name;
  }
}

TEST_F(CommandTest, AStructuredFileWithTheRealDiskSignatureGetsTheRealDiskMessage) {
  Bytes image = Kind("tracks-6528").image;
  image[12] = 0x78, image[13] = 0x56, image[14] = 0x34, image[15] = 0x12;
  EXPECT_EQ(OpenImage(image).outcome, OpenOutcome::Rejected);
  EXPECT_EQ(w.messages, std::vector<Message>{messages::RealDisk()});
  EXPECT_EQ(s.List1.ListCount(), 0);
}

TEST_F(CommandTest, ARejectedFileWhoseSecondReadingListsNothingShowsTheNoHeaderMessage) {
  // DMK structure, 6528-byte tracks, but no directory mark anywhere.
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true, .dirSectors = 0});
  w.Txtfiletype = "JV3";  // the type box of an earlier image
  const OpenResult opened = OpenImage(ToOtherToolsDmk(d.disk(), {.trackLength = 6528}));
  EXPECT_EQ(opened.outcome, OpenOutcome::Rejected);
  EXPECT_EQ(opened.reading, kStandardReading);
  EXPECT_EQ(w.messages, std::vector<Message>{messages::NoHeader()});
  EXPECT_TRUE(w.Printed().empty());
  EXPECT_EQ(w.Txtfiletype, "JV3");
  EXPECT_EQ(s.dmkflag, 0);
}

TEST_F(CommandTest, ADmkTheStandardReadingListsNothingOnAndTheSecondNeitherShowsTheStandardResult) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true, .dirSectors = 0});
  const OpenResult opened = OpenImage(d.Image(Layout::DMK));
  EXPECT_EQ(opened.outcome, OpenOutcome::Listed);
  EXPECT_EQ(opened.reading, kStandardReading);
  EXPECT_FALSE(s.dmkOtherTools.on);
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(w.Printed(), std::vector<std::string>{kStandardSummary});
  EXPECT_EQ(s.List1.ListCount(), 0);
}

TEST_F(CommandTest, AFailedStandardReadingAndAFailedSecondEndWithTheStandardFailure) {
  // Doubled IDs in a file cut inside its eleventh record: the standard scan
  // fails on the doubled ID's track byte; the second reading, of ten
  // tracks, finds no directory.
  Bytes image = Kind("doubled-single-density").image;
  image.resize(16 + 10 * 6400 + 100);
  const OpenResult opened = OpenImage(image);
  EXPECT_EQ(opened.outcome, OpenOutcome::SilentEnd);
  EXPECT_EQ(opened.reading, kStandardReading);
  EXPECT_NE(opened.error.find("trkstartsec"), std::string::npos) << opened.error;
  EXPECT_TRUE(w.messages.empty());
  EXPECT_TRUE(w.Printed().empty());
}

TEST_F(CommandTest, TheSecondReadingLeavesTheBytesAsLoadedWhenItIsNotTaken) {
  // Doubled single-density sectors, which the second reading rewrites in
  // place, on disks it lists nothing on: without directory marks, and cut
  // inside a record (the first case above).
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .doubleDensity = false, .dirSectors = 0});
  Bytes cut = Kind("doubled-single-density").image;
  cut.resize(16 + 10 * 6400 + 100);
  for (const Bytes& image : {ToOtherToolsDmk(d.disk(), {.trackLength = 6400}), cut}) {
    const OpenResult opened = OpenImage(image);
    EXPECT_EQ(opened.reading, kStandardReading);
    Bytes loaded = image;
    loaded.push_back(0);
    EXPECT_EQ(Contents(s.diskbuf), loaded);
  }
}

TEST_F(CommandTest, ADiskTheStandardReadingListsIsNeverReadAgain) {
  // Listed by the standard reading although its directory begins a track
  // earlier than the marks say: its listing stands.
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  d.Entry(0, 0, {.name = "KEPT", .ext = "DAT", .records = 1, .extentBytes = Extents({Pair(20, 0, 1)})});
  d.disk().Logical(d.DirStart() - 1).dirMark = true;
  const OpenResult opened = OpenImage(d.Image(Layout::DMK));
  EXPECT_EQ(opened.reading, kStandardReading);
  EXPECT_EQ(ListTexts(s.List1), std::vector<std::string>{"KEPT     DAT"});
  EXPECT_EQ(s.dirstartsec, d.DirStart());
}

TEST_F(CommandTest, TheSecondReadingGivesWayToTheNextImage) {
  ASSERT_EQ(OpenImage(Kind("blank-backs").image, "a.dsk").reading, kOtherToolsDmkReading);
  DosDisk d({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  d.Entry(0, 0, {.name = "NEXT", .ext = "DAT", .records = 2, .extentBytes = Extents({Pair(20, 0, 1)})});
  const OpenResult opened = OpenImage(d.Image(Layout::DMK), "b.dsk");
  EXPECT_EQ(opened.reading, kStandardReading);
  EXPECT_FALSE(s.dmkOtherTools.on);
  ASSERT_EQ(Copy("NEXT     DAT").outcome, CopyOutcome::Saved);
  EXPECT_EQ(Saved("NEXT.DAT"), Patterns(d.TrackStart(20), d.TrackStart(20) + 1));
}

TEST_F(CommandTest, OnlyAnUnbrokenRunOfMarksRightBeforeTheStartMovesIt) {
  // Marked: 304-313, the last two sectors of track 16 and the first eight of 17.
  const struct {
    const char* name;
    int alsoMarked;  // a sector of track 16 (-1: none)
    int dirstartsec;
  } cases[] = {
      {"the run alone", -1, 304},
      {"a mark two sectors before the run", 14, 304},
      {"a mark right before the run", 15, 303},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes image = Kind("directory-across-tracks").image;
    // The last sector of track 16 holds no entries (it is listed when the start moves to 303).
    const auto data = image.begin() + DmkIdOffset(image, 16, 17) + 45;
    std::fill(data, data + 256, 0);
    if (c.alsoMarked >= 0) image.at(static_cast<std::size_t>(DmkIdOffset(image, 16, c.alsoMarked) + 44)) = 0xFA;
    const OpenResult opened = OpenImage(image);
    EXPECT_EQ(opened.reading, kOtherToolsDmkReading);
    EXPECT_EQ(s.dirstartsec, c.dirstartsec);
    EXPECT_EQ(ListTexts(s.List1), (std::vector<std::string>{"ALPHA    BAS", "BETA     TXT"}));
  }
}

TEST_F(CommandTest, TheNewdosDirectoryLumpCountsOnlyWhereItsSectorIsMarked) {
  // Byte 2 of the boot sector names lump 31 (sectors 310-319), which has no mark:
  // the marks' choice (36, a stray mark) stands and nothing is listed.
  Bytes image = Kind("stray-mark-newdos").image;
  image.at(static_cast<std::size_t>(DmkIdOffset(image, 0, 0) + 44 + 1 + 2)) = 31;
  const OpenResult opened = OpenImage(image);
  EXPECT_EQ(opened.reading, kStandardReading);
  EXPECT_EQ(s.List1.ListCount(), 0);
}

TEST_F(CommandTest, NewdosLumpsCountEveryTrackAsTheMarkersTrack) {
  // Side 1 of track 5 one sector short: counted by record, every later track
  // would start a sector early; counted as the marker's track, the lumps and
  // the directory stay where the disk has them.
  OtherToolsDisk kind = Kind("mixed-density-newdos");
  Bytes image = kind.image;
  const std::size_t record = 16 + 11 * 6400;  // track 5, side 1
  image.at(record + 2 * 17) = 0;
  image.at(record + 2 * 17 + 1) = 0;
  ASSERT_EQ(OpenImage(image).reading, kOtherToolsDmkReading);
  EXPECT_EQ(s.trkstartsec.at(6), 10 + 5 * 36);
  EXPECT_EQ(s.dirstartsec, 590);
  ASSERT_EQ(Copy("NEWB     DAT").outcome, CopyOutcome::Saved);
  EXPECT_EQ(Saved("NEWB.DAT"), kind.files[1].data);
}

TEST_F(CommandTest, TheFortyEightByteLayoutIsReadAfterTheSecondReadingToo) {
  const struct {
    const char* name;
    bool marks;
    OtherToolsDmkOptions dmk;
  } forms[] = {
      // No directory mark at all and data marks at distance 33: read only by the two together.
      {"unmarked, marks at 33", false, {.trackLength = 6400, .doubleDensityMarkDistance = 33}},
      {"6528-byte tracks", true, {.trackLength = 6528}},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    Layout48Disk d = SampleLayout48Disk({.markEverySector = f.marks});
    const OpenResult opened = OpenImage(ToOtherToolsDmk(d.disk(), f.dmk));
    ASSERT_EQ(opened.outcome, OpenOutcome::Listed) << opened.error;
    EXPECT_EQ(opened.reading, kOtherToolsDmkReading);
    EXPECT_EQ(s.dir48flag, 1);
    EXPECT_EQ(ListTexts(s.List1), (std::vector<std::string>{"CROSS    DAT", "HIDDEN   DAT", "MANY     DAT",
                                                            "PROG     CMD", "SYSTEM   SYS", "TEXT     TXT"}));
    EXPECT_EQ(w.Printed(),
              (std::vector<std::string>{" 40 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 3"}));
    ASSERT_EQ(Copy("PROG     CMD").outcome, CopyOutcome::Saved);
    EXPECT_EQ(Saved("PROG.CMD"), Patterns(36, 40));
    ASSERT_EQ(Copy("CROSS    DAT").outcome, CopyOutcome::Saved);
    EXPECT_EQ(Saved("CROSS.DAT"), Patterns(105, 110));
    std::filesystem::remove(out.File("PROG.CMD"));
    std::filesystem::remove(out.File("CROSS.DAT"));
  }
}

}  // namespace
}  // namespace vorlip::testing
