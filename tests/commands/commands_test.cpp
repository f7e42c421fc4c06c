// The Open and Copy commands end to end: images of every container and shape
// opened, listed and copied through the scripted window; the sequences, the
// guards and where each command ends when something fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/command_fixture.h"

namespace vorlip::testing {
namespace {

namespace fs = std::filesystem;

// One row of the parameter table: how the image is built (the JV1 and JV3 rows leave trackLength
// at 0) and the exact summary text that opening it must print.
struct DiskCase {
  const char* name;
  Layout layout;
  DiskShape shape;
  int trackLength;      // DMK only
  const char* summary;  // the printed summary line
};
// GoogleTest finds this overload through the type's namespace, so failure output shows the row's
// name instead of a dump of its bytes.
void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

// Sectors of the extent (T, G, N) on a disk whose tracks all hold `spt` sectors a side.
std::vector<int> ExtentSectors(const DosDisk& d, int track, int granule, int granules) {
  const int spg = d.shape().sectorsPerSide == 18 ? 6 : 5;
  std::vector<int> out;
  // Logical sectors simply run on, so an extent may leave its track or side. With one side of 10
  // sectors, (20, 1, 3) starts at 200 + 1 * 5 = 205 and gives 205 to 219, the last ten of them on
  // track 21.
  const int first = d.TrackStart(track) + granule * spg;
  for (int L = first; L < first + granules * spg; ++L) out.push_back(L);
  return out;
}

// Expected contents of a copied file. The order of the list is the order of the file, so callers
// must append extents in the order the directory entry names them.
Bytes PatternsOf(const std::vector<int>& sectors) {
  Bytes out;
  for (int L : sectors) {
    Bytes p = SectorPattern(L);
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

class EndToEnd : public CommandTest, public ::testing::WithParamInterface<DiskCase> {
 protected:
  // The JV1 factory takes a track count alone; the row's other shape fields don't reach the disk,
  // though firstSector is still compared after the open.
  DosDisk MakeDisk() const {
    const DiskCase& c = GetParam();
    return c.layout == Layout::JV1 ? DosDisk::Jv1(c.shape.tracks) : DosDisk(c.shape);
  }
  Bytes ImageOf(const DosDisk& d) const {
    return d.Image(GetParam().layout, {.trackLength = GetParam().trackLength});
  }
};

TEST_P(EndToEnd, OpensListsAndCopiesWholeFiles) {
  const DiskCase& c = GetParam();
  DosDisk d = MakeDisk();
  // ALPHA: two extents, the first running on into the next track (or side);
  // beta: a record count that ends inside its only extent; ZED: blank extension.
  std::vector<int> alpha = ExtentSectors(d, 20, 1, 3);
  // The second extent lies on a lower track than the first, so a copy that read sectors in
  // ascending order would produce the wrong file.
  std::vector<int> alpha2 = ExtentSectors(d, 3, 0, 2);
  alpha.insert(alpha.end(), alpha2.begin(), alpha2.end());
  std::vector<int> beta = ExtentSectors(d, 25, 0, 2);
  // Two granules are 10 or 12 sectors; dropping three leaves 7 or 9, so the record count ends
  // inside the second granule and the copy must stop there.
  beta.resize(beta.size() - 3);
  std::vector<int> zed = ExtentSectors(d, 30, 1, 1);
  d.Entry(0, 0, {.name = "ALPHA", .ext = "BAS", .records = static_cast<int>(alpha.size()),
                 .extentBytes = Extents({Pair(20, 1, 3), Pair(3, 0, 2)})});
  d.Entry(0, 3, {.status = 0x5F, .name = "beta", .ext = "TXT", .records = static_cast<int>(beta.size()),
                 .extentBytes = Extents({Pair(25, 0, 2)})});
  // Status 0x00 and 0x90 keep GONE and HIDDEN out of the expected lists, while beta with 0x5F and
  // ZED with 0x80 are listed.
  d.Entry(0, 4, {.status = 0x00, .name = "GONE", .ext = "DAT"});
  d.Entry(5, 1, {.status = 0x90, .name = "HIDDEN", .ext = "DAT"});
  // A record count of 0 does not mean an empty file here: the copy must hold the whole granule, 5
  // or 6 sectors depending on the shape.
  d.Entry(5, 7, {.status = 0x80, .name = "ZED", .ext = "", .records = 0, .extentBytes = Extents({Pair(30, 1, 1)})});
  const Bytes image = ImageOf(d);

  const std::string path = images.File("disk.dsk");
  WriteFile(path, image);
  OpenResult opened = OpenPath(path);
  ASSERT_EQ(opened.outcome, OpenOutcome::Listed) << opened.error;
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(w.TxtFilename, path);
  EXPECT_EQ(w.Txtfiletype, LayoutName(c.layout));
  EXPECT_EQ(s.Disktype, c.summary);
  EXPECT_EQ(w.Printed(), std::vector<std::string>{c.summary});
  EXPECT_EQ(s.dirstartsec, d.DirStart());
  EXPECT_EQ(s.firstsecnum, c.shape.firstSector);

  // The name padded to 8, a space, and the extension padded to 3. A blank extension leaves ZED
  // followed by nine spaces. Copy selects entries by these same texts.
  const std::vector<std::string> texts{"ALPHA    BAS", "beta     TXT", "ZED         "};
  EXPECT_EQ(ListTexts(s.List1), texts);
  EXPECT_EQ(ListTexts(s.List2), texts);
  EXPECT_EQ(w.shownList1, texts);
  // The two lists work as a pair: at one index, List1 carries the logical sector of the directory
  // entry and List2 its slot in that sector. ZED, entered at (5, 7), must come back as
  // EntrySector(5) and 7.
  EXPECT_EQ(s.List1.ItemData(0), d.EntrySector(0));
  EXPECT_EQ(s.List2.ItemData(0), 0);
  EXPECT_EQ(s.List1.ItemData(1), d.EntrySector(0));
  EXPECT_EQ(s.List2.ItemData(1), 3);
  EXPECT_EQ(s.List1.ItemData(2), d.EntrySector(5));
  EXPECT_EQ(s.List2.ItemData(2), 7);

  struct Expected {
    std::string text, file;
    std::vector<int> sectors;
  };
  for (const Expected& e : {Expected{texts[0], "ALPHA.BAS", alpha}, Expected{texts[1], "beta.TXT", beta},
                            Expected{texts[2], "ZED.", zed}}) {
    CopyResult copied = Copy(e.text);
    ASSERT_EQ(copied.outcome, CopyOutcome::Saved) << e.text << ": " << copied.error;
    EXPECT_EQ(copied.path, out.File(e.file));
    EXPECT_EQ(copied.bytes, 256 * static_cast<long long>(e.sectors.size()));
    EXPECT_EQ(Saved(e.file), PatternsOf(e.sectors)) << e.text;
  }
  // Names are in byte order here, so the capital Z comes before the small b, unlike in the lists.
  EXPECT_EQ(OutputNames(), (std::vector<std::string>{"ALPHA.BAS", "ZED.", "beta.TXT"}));
  EXPECT_TRUE(w.messages.empty());
  // The image file is never written.
  EXPECT_EQ(ReadFile(path), image);
}

// Compared character by character, runs of spaces included. Sec/Cyl. is sectors a side times
// sides. The JV1 row and the JV3 row of the same shape must print this same line.
constexpr const char* kSingle10 = " 40 Track   S/Density  S/Sided  Sec/Cyl. = 10 ( 10 * 1)   Spg = 5";
// The example line of the summary: 40 tracks, double density, two sides, 18 sectors a side, 6 a granule.
constexpr const char* kDouble18 = " 40 Track   D/Density  D/Sided  Sec/Cyl. = 36 ( 18 * 2)   Spg = 6";

// DMK rows use a track length of 3264 with 10 sectors a side and 6400 with 18. The final lambda
// makes the row's name the test's suffix, so names must be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(
    Disks, EndToEnd,
    ::testing::Values(
        DiskCase{"Jv1", Layout::JV1, {.tracks = 40}, 0, kSingle10},
        DiskCase{"Jv3SingleSided10", Layout::JV3, {.tracks = 40, .sides = 1, .sectorsPerSide = 10}, 0, kSingle10},
        DiskCase{"Jv3DoubleSided10FromOne", Layout::JV3,
                 {.tracks = 40, .sides = 2, .sectorsPerSide = 10, .firstSector = 1}, 0,
                 " 40 Track   S/Density  D/Sided  Sec/Cyl. = 20 ( 10 * 2)   Spg = 5"},
        DiskCase{"Jv3DoubleSided18FromOne", Layout::JV3,
                 {.tracks = 40, .sides = 2, .sectorsPerSide = 18, .firstSector = 1, .doubleDensity = true}, 0,
                 kDouble18},
        DiskCase{"DmkSingleDensity35", Layout::DMK, {.tracks = 35, .sides = 1, .sectorsPerSide = 10}, 3264,
                 " 35 Track   S/Density  S/Sided  Sec/Cyl. = 10 ( 10 * 1)   Spg = 5"},
        DiskCase{"DmkDoubleSided18", Layout::DMK,
                 {.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true}, 6400, kDouble18},
        DiskCase{"DmkSingleSided18FromOne80", Layout::DMK,
                 {.tracks = 80, .sides = 1, .sectorsPerSide = 18, .firstSector = 1, .doubleDensity = true}, 6400,
                 " 80 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 6"},
        DiskCase{"DmkDoubleSided10FromOne", Layout::DMK,
                 {.tracks = 40, .sides = 2, .sectorsPerSide = 10, .firstSector = 1}, 3264,
                 " 40 Track   S/Density  D/Sided  Sec/Cyl. = 20 ( 10 * 2)   Spg = 5"}),
    [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The Open command

DosDisk SmallJv3Disk() {
  // Track t starts at sector t * 10, so ONE is sectors 200 to 204 and TWO 210 to 214. Their
  // entries sit in directory sectors 0 and 1; tests that add entries start at 2 to leave both
  // intact.
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  d.Entry(0, 0, {.name = "ONE", .ext = "DAT", .records = 5, .extentBytes = Extents({Pair(20, 0, 1)})});
  d.Entry(1, 0, {.name = "TWO", .ext = "DAT", .records = 5, .extentBytes = Extents({Pair(21, 0, 1)})});
  return d;
}

TEST_F(CommandTest, OpenDialogIsSetUpForDiskImages) {
  OpenImage(SmallJv3Disk().Image(Layout::JV3));
  ASSERT_EQ(w.openDialogs.size(), 1u);
  EXPECT_EQ(w.openDialogs[0], (FileDialogSetup{"Dsk Files (*.dsk)|*.dsk|", 2, std::nullopt}));
  EXPECT_EQ(s.openflag, 1);
  EXPECT_EQ(s.Filename, images.File("disk.dsk"));
}

TEST_F(CommandTest, CancelledOpenDialogChangesNothing) {
  // An image is opened first so that there is a state to lose; the snapshots below are compared
  // after the cancelled dialog.
  ASSERT_EQ(OpenImage(SmallJv3Disk().Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  const auto drawing = w.drawing;
  const int clears = w.clears;
  const auto list = ListTexts(s.List1);
  const Bytes diskbuf = Contents(s.diskbuf);
  const std::string filename = s.Filename;

  // No answer scripted: the dialog is cancelled.
  EXPECT_EQ(OpenCommand(s, w).outcome, OpenOutcome::Cancelled);
  EXPECT_EQ(w.drawing, drawing);
  EXPECT_EQ(w.clears, clears);
  EXPECT_EQ(ListTexts(s.List1), list);
  EXPECT_EQ(Contents(s.diskbuf), diskbuf);
  EXPECT_EQ(s.Filename, filename);
  EXPECT_EQ(w.TxtFilename, filename);
  EXPECT_TRUE(w.messages.empty());
  // And a copy still works from the image opened before.
  EXPECT_EQ(Copy("ONE      DAT").outcome, CopyOutcome::Saved);
}

// The failed open changes the path box and empties the lists, yet keeps the drawing and disk
// buffer of the earlier image. Copy must therefore do nothing even though the old bytes are still
// loaded.
TEST_F(CommandTest, OpenErrorShowsItsMessageOnceAndKeepsThePreviousImage) {
  ASSERT_EQ(OpenImage(SmallJv3Disk().Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  const auto drawing = w.drawing;
  const int clears = w.clears;
  const Bytes diskbuf = Contents(s.diskbuf);
  const std::string missing = images.File("missing.dsk");

  OpenResult r = OpenPath(missing);
  EXPECT_EQ(r.outcome, OpenOutcome::OpenError);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], messages::OpenError());
  EXPECT_EQ(w.messages[0].text, "Error encountered while trying to open file, please retry.");
  EXPECT_EQ(w.messages[0].title, "Text Editor");
  EXPECT_EQ(w.messages[0].icon, Icon::Warning);
  EXPECT_EQ(w.TxtFilename, missing);
  EXPECT_EQ(s.List1.ListCount(), 0);
  EXPECT_TRUE(w.shownList1.empty());
  EXPECT_EQ(w.drawing, drawing);  // the previous summary stays
  EXPECT_EQ(w.clears, clears);
  EXPECT_EQ(Contents(s.diskbuf), diskbuf);
  EXPECT_FALSE(fs::exists(missing));

  // Copy has nothing to act on.
  EXPECT_EQ(CopyCommand(s, w).outcome, CopyOutcome::NothingToDo);
  EXPECT_TRUE(w.saveDialogs.empty());
  EXPECT_EQ(w.messages.size(), 1u);
}

// A file that opens but cannot be analysed ends without a message, unlike one that cannot be
// opened. openflag is 1 while imagefile is false, so openflag alone does not mean that an image is
// loaded.
TEST_F(CommandTest, FailedAnalysisEndsSilentlyAndTheNextOpenWorks) {
  OpenResult r = OpenImage(Bytes{0x00}, "short.dsk");
  EXPECT_EQ(r.outcome, OpenOutcome::SilentEnd);
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(w.messages.empty());
  EXPECT_TRUE(w.Printed().empty());
  EXPECT_EQ(s.openflag, 1);
  EXPECT_FALSE(s.imagefile);
  EXPECT_EQ(CopyCommand(s, w).outcome, CopyOutcome::NothingToDo);

  EXPECT_EQ(OpenImage(SmallJv3Disk().Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  EXPECT_EQ(ListTexts(s.List1), (std::vector<std::string>{"ONE      DAT", "TWO      DAT"}));
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(CommandTest, FailureInsideTheListingKeepsWhatWasListed) {
  // A JV1 image that ends after logical sector 175: sectors 172 to 175 are
  // listed, then the listing reads past the end of the image.
  DosDisk d = DosDisk::Jv1();
  // One entry in each of six directory sectors, 172 to 177, so the number of names listed shows
  // how far the listing got.
  for (int i = 0; i < 6; ++i) d.Entry(i, 0, {.name = "F" + std::to_string(i), .ext = "DAT"});
  Bytes image = d.Image(Layout::JV1);
  // 176 * 256 = 45056 bytes keep sectors 0 to 175. F0 to F3 survive; F4 and F5, in 176 and 177,
  // are cut off.
  image.resize(176 * 256);
  OpenResult r = OpenImage(image);
  EXPECT_EQ(r.outcome, OpenOutcome::SilentEnd);
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(w.Printed(), std::vector<std::string>{kSingle10});
  const std::vector<std::string> listed{"F0       DAT", "F1       DAT", "F2       DAT", "F3       DAT"};
  EXPECT_EQ(ListTexts(s.List1), listed);
  EXPECT_EQ(ListTexts(s.List2), listed);
  EXPECT_EQ(w.shownList1, listed);
}

TEST_F(CommandTest, RejectedImageEndsTheOpenWithItsMessage) {
  Bytes image(64, 0);
  // JV3 header records are three bytes long and begin with the track, so the bytes compared are at
  // offsets 0, 3, 6 and 9, here 0, 1, 0, 0.
  image[3] = 1;  // the first four JV3 track bytes differ
  EXPECT_EQ(OpenImage(image).outcome, OpenOutcome::Rejected);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], messages::NoHeader());
  EXPECT_EQ(s.List1.ListCount(), 0);
  EXPECT_TRUE(w.Printed().empty());
}

// ---------------------------------------------------------------------------
// The Copy command

TEST_F(CommandTest, CopyDoesNothingBeforeAnOpenOrWithoutASelection) {
  EXPECT_EQ(CopyCommand(s, w).outcome, CopyOutcome::NothingToDo);
  ASSERT_EQ(OpenImage(SmallJv3Disk().Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  // A fresh listing selects nothing, which ListIndex shows as -1; Copy must end there without a
  // dialog or a message.
  EXPECT_EQ(s.List1.ListIndex, -1);
  EXPECT_EQ(CopyCommand(s, w).outcome, CopyOutcome::NothingToDo);
  EXPECT_TRUE(w.saveDialogs.empty());
  EXPECT_TRUE(w.messages.empty());
  EXPECT_TRUE(OutputNames().empty());
}

TEST_F(CommandTest, CopyIgnoresAnEntryOutsideTheDirectory) {
  ASSERT_EQ(OpenImage(SmallJv3Disk().Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  ASSERT_TRUE(Select("ONE      DAT"));
  const int first = s.dirstartsec, last = s.direndsec;
  for (int outside : {first - 1, last + 1}) {
    // The sector is changed in the list item because Copy takes it from there. Both neighbours of
    // the inclusive range dirstartsec to direndsec must be refused.
    s.List1.SetItemData(s.List1.ListIndex, outside);
    EXPECT_EQ(CopySelected().outcome, CopyOutcome::NothingToDo) << outside;
  }
  EXPECT_TRUE(w.saveDialogs.empty());
  EXPECT_TRUE(w.messages.empty());
  // The bounds themselves are inside.
  s.List1.SetItemData(s.List1.ListIndex, first);
  // Just the guard is tested: the copy must get past it, whatever then comes of reading that
  // sector.
  EXPECT_NE(CopySelected().outcome, CopyOutcome::NothingToDo);
}

TEST_F(CommandTest, SaveDialogProposesTheEntrysNameAndTheFileKeepsIt) {
  ASSERT_EQ(OpenImage(SmallJv3Disk().Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  CopyResult r = Copy("TWO      DAT");
  ASSERT_EQ(r.outcome, CopyOutcome::Saved) << r.error;
  ASSERT_EQ(w.saveDialogs.size(), 1u);
  // The proposed name is the list text without its padding and with a point put in: "TWO      DAT"
  // becomes "TWO.DAT".
  EXPECT_EQ(w.saveDialogs[0], (FileDialogSetup{"All Files (*.)|*.*|", 2, std::string("TWO.DAT")}));
  EXPECT_EQ(s.Copyfilename, "TWO.DAT");
  // Copy overwrites Filename, which held the image path after the open, so later code cannot take
  // that path from it.
  EXPECT_EQ(s.Filename, "TWO.DAT");
  // The name typed in the dialog is not used; the folder it showed is.
  EXPECT_EQ(OutputNames(), std::vector<std::string>{"TWO.DAT"});
  EXPECT_EQ(Saved("TWO.DAT"), Patterns(210, 214));
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(CommandTest, CancelledSaveDialogWritesNothing) {
  ASSERT_EQ(OpenImage(SmallJv3Disk().Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  ASSERT_TRUE(Select("ONE      DAT"));
  CopyResult r = CopyCommand(s, w);  // no dialog answer: cancelled
  EXPECT_EQ(r.outcome, CopyOutcome::Cancelled);
  EXPECT_EQ(w.saveDialogs.size(), 1u);
  EXPECT_EQ(s.fpb, 5 * 256);  // the extraction ran before the dialog
  EXPECT_TRUE(OutputNames().empty());
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(CommandTest, SaveIntoAMissingFolderShowsTheSaveMessage) {
  ASSERT_EQ(OpenImage(SmallJv3Disk().Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  ASSERT_TRUE(Select("ONE      DAT"));
  // The folder in this answer does not exist; Copy must report the failure and not create it.
  w.dialogAnswers.push_back(out.File("no-such-folder/name"));
  CopyResult r = CopyCommand(s, w);
  EXPECT_EQ(r.outcome, CopyOutcome::SaveFailed);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], messages::SaveFailed());
  EXPECT_TRUE(OutputNames().empty());
  // The next copy saves normally.
  EXPECT_EQ(Copy("ONE      DAT").outcome, CopyOutcome::Saved);
  EXPECT_EQ(OutputNames(), std::vector<std::string>{"ONE.DAT"});
}

TEST_F(CommandTest, ExtractionFailureShowsItsMessageAndSavesNothing) {
  DosDisk d = SmallJv3Disk();
  // Tracks run from 0 to 39, so track 40 would begin at sector 400, one past the last. The listing
  // still succeeds; the bad extent comes to light when the entry is copied.
  d.Entry(2, 0, {.name = "BAD", .ext = "DAT", .records = 5, .extentBytes = Extents({Pair(40, 0, 1)})});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  CopyResult r = Copy("BAD      DAT");
  EXPECT_EQ(r.outcome, CopyOutcome::ReadFailed);
  EXPECT_FALSE(r.error.empty());
  ASSERT_EQ(w.messages.size(), 1u);
  // The text is spelled out instead of taken from the messages functions, so a change in its
  // wording fails this test.
  EXPECT_EQ(w.messages[0], (Message{"This file could not be read from the disk image; nothing was copied.", "Vorlip",
                                    Buttons::Ok, Icon::Warning, Answer::Ok}));
  EXPECT_TRUE(w.saveDialogs.empty());
  EXPECT_TRUE(OutputNames().empty());
  // The program goes on: another entry copies.
  EXPECT_EQ(Copy("ONE      DAT").outcome, CopyOutcome::Saved);
  EXPECT_EQ(Saved("ONE.DAT"), Patterns(200, 204));
}

TEST_F(CommandTest, OverwriteQuestionAnsweredYesAndNo) {
  ASSERT_EQ(OpenImage(SmallJv3Disk().Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  // Longer than the 1280 bytes of the new file, so an overwrite that failed to shorten it would
  // leave a tail of 0x77.
  const Bytes old(3000, 0x77);
  WriteFile(out.File("ONE.DAT"), old);

  // One scripted answer serves one question; the next copy finds none left and falls to the
  // default.
  w.answers.push_back(Answer::No);
  EXPECT_EQ(Copy("ONE      DAT").outcome, CopyOutcome::Declined);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], messages::Overwrite());
  EXPECT_EQ(Saved("ONE.DAT"), old);

  // Nothing scripted: the default button, No.
  EXPECT_EQ(Copy("ONE      DAT").outcome, CopyOutcome::Declined);
  EXPECT_EQ(Saved("ONE.DAT"), old);

  w.answers.push_back(Answer::Yes);
  EXPECT_EQ(Copy("ONE      DAT").outcome, CopyOutcome::Saved);
  EXPECT_EQ(w.messages.size(), 3u);
  EXPECT_EQ(Saved("ONE.DAT"), Patterns(200, 204));
  EXPECT_EQ(OutputNames(), std::vector<std::string>{"ONE.DAT"});
}

TEST_F(CommandTest, ReadOnlyTargetIsNotReplaced) {
  ASSERT_EQ(OpenImage(SmallJv3Disk().Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  const Bytes old(100, 0x11);
  WriteFile(out.File("ONE.DAT"), old);
  fs::permissions(out.File("ONE.DAT"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  // Yes takes the question out of the way, so the refusal has to come from the save itself, which
  // adds the second message.
  w.answers.push_back(Answer::Yes);
  EXPECT_EQ(Copy("ONE      DAT").outcome, CopyOutcome::SaveFailed);
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[0], messages::Overwrite());
  EXPECT_EQ(w.messages[1], messages::SaveFailed());
  EXPECT_EQ(Saved("ONE.DAT"), old);
  // The failed save must leave no partial or temporary file beside the old one.
  EXPECT_EQ(OutputNames(), std::vector<std::string>{"ONE.DAT"});

  EXPECT_EQ(Copy("TWO      DAT").outcome, CopyOutcome::Saved);
}

// Names from the image that try to leave the chosen folder, or that the file
// system would take as something else, land in it under a safe name.
TEST_F(CommandTest, SaveNameCannotEscapeTheFolder) {
  struct Row {
    const char* name;
    const char* ext;
    const char* saved;
  };
  // Slashes, backslashes, colons and control bytes each become an underscore while points stay, so
  // "../../" with "x" gives ".._.._.x". In the last row, byte 0xC9 becomes the two bytes 0xC3
  // 0x89.
  const Row rows[] = {
      {"../../", "x", ".._.._.x"},
      {"..\\up", "", ".._up."},
      {".", "", "_"},  // the name ".." (the point comes before the blank extension)
      {"A:B", "C/D", "A_B.C_D"},
      {"T\tAB\x7F", "\x01", "T_AB_._"},
      {"\xC9T\xC9", "\xFF", "\xC3\x89T\xC3\x89.\xC3\xBF"},  // Latin-1 written as UTF-8
  };
  DosDisk d = SmallJv3Disk();
  int k = 0;
  for (const Row& row : rows) {
    // With eight slots to a directory sector, the six rows (k from 0 to 5) all land in sector 2,
    // after ONE and TWO. They share one extent, so every copy must hold sectors 220 to 224.
    d.Entry(2 + k / 8, k % 8, {.name = row.name, .ext = row.ext, .records = 5, .extentBytes = Extents({Pair(22, 0, 1)})});
    ++k;
  }
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  std::vector<std::string> expected;
  for (const Row& row : rows) {
    // Rebuilds the list text from the raw bytes, because the list keeps them unchanged and the
    // replacement shows up in the saved name alone.
    std::string text = (std::string(row.name) + "        ").substr(0, 8) + " " + (std::string(row.ext) + "   ").substr(0, 3);
    CopyResult r = Copy(text);
    ASSERT_EQ(r.outcome, CopyOutcome::Saved) << row.saved << ": " << r.error;
    EXPECT_EQ(fs::path(r.path).parent_path(), out.path()) << row.saved;
    EXPECT_EQ(fs::path(r.path).filename().string(), row.saved);
    EXPECT_EQ(Saved(row.saved), Patterns(220, 224)) << row.saved;
    expected.push_back(row.saved);
  }
  // Only the output folder received files.
  std::vector<std::string> names = OutputNames();
  // The rows are not in byte order, while OutputNames is compared as a sorted list.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  for (const auto& e : fs::directory_iterator(images.path())) EXPECT_EQ(e.path().filename(), "disk.dsk");
  // This is where "../../" joined to ".x" would have landed, two levels above the output folder.
  EXPECT_FALSE(fs::exists(out.path() / "../../.x"));
}

}  // namespace
}  // namespace vorlip::testing
