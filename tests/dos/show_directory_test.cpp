// The disk summary as drawn on the window and the directory listing: which
// entries are listed, their item data, the order of the lists, and where the
// listing stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_fixture.h"

namespace vorlip::testing {
namespace {

// The marker text is the last thing drawn: it goes to the second position, after the colour has
// changed from black. The marker also turns the 6 sectors a granule of a plain double-density disk
// into 5, in the stored text and in the printed line alike.
TEST_F(CommandTest, SummaryIsDrawnInOrderWithTheRedNewdosText) {
  DosDisk d({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  d.NewdosMarker(0, 2);
  ASSERT_EQ(OpenImage(d.Image(Layout::DMK)).outcome, OpenOutcome::Listed);
  EXPECT_EQ(w.Txtfiletype, "DMK");
  EXPECT_EQ(s.sptab, "  Sec/Cyl. = 36 ( 18 * 2)");
  EXPECT_EQ(s.Disktype, " 40 Track   D/Density  D/Sided  Sec/Cyl. = 36 ( 18 * 2)   Spg = 5");
  EXPECT_EQ(w.drawing, (std::vector<std::string>{
                           "colour 0,0,0",
                           "rectangle 1200,500 8800,680 buttonface",
                           "position 1300,500",
                           "print  40 Track   D/Density  D/Sided  Sec/Cyl. = 36 ( 18 * 2)   Spg = 5",
                           "position 100,450",
                           "colour 192,64,0",
                           "print Newdos/80",
                       }));
}

TEST_F(CommandTest, SummaryWithoutTheMarkerEndsAtTheSecondPosition) {
  // The example line of the summary: 40 tracks, double density, two sides,
  // 18 sectors a side and 6 sectors a granule.
  DosDisk d({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  EXPECT_EQ(w.Txtfiletype, "JV3");
  EXPECT_EQ(w.drawing, (std::vector<std::string>{
                           "colour 0,0,0",
                           "rectangle 1200,500 8800,680 buttonface",
                           "position 1300,500",
                           "print  40 Track   D/Density  D/Sided  Sec/Cyl. = 36 ( 18 * 2)   Spg = 6",
                           "position 100,450",
                       }));
}

// The whole status byte decides, not single bits: 0x90 is skipped while 0x10, 0x80 and 0x91, which
// share bits with it, are listed. The eight 32-byte entries fill one 256-byte sector.
TEST_F(CommandTest, ListsEveryStatusButZeroAnd90) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  const std::uint8_t statuses[] = {0x00, 0x10, 0x5F, 0x80, 0x90, 0x01, 0xFF, 0x91};
  for (int k = 0; k < 8; ++k) d.Entry(0, k, {.status = statuses[k], .name = "S" + std::to_string(k), .ext = "X"});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  EXPECT_EQ(ListTexts(s.List1), (std::vector<std::string>{"S1       X  ", "S2       X  ", "S3       X  ",
                                                           "S5       X  ", "S6       X  ", "S7       X  "}));
  // Each name carries its slot number as its second character, so the listed text itself tells
  // which slot to expect, even with slots 0 and 4 left out.
  for (int i = 0; i < s.List2.ListCount(); ++i) EXPECT_EQ(s.List2.ItemData(i), s.List1.Text(i)[1] - '0');
}

TEST_F(CommandTest, Jv1ListsLogicalSectors172To179Only) {
  DosDisk d = DosDisk::Jv1();
  // These two are placed by logical sector number, because Entry counts from the first entry
  // sector, 172. They sit directly before and behind the listed range, so a bound that is off by
  // one shows up as an extra name.
  PutEntry(d.disk(), 171, 0, {.name = "HASH", .ext = "TBL"});
  PutEntry(d.disk(), 180, 0, {.name = "BEYOND", .ext = "DIR"});
  d.Entry(0, 0, {.name = "FIRST", .ext = "DAT"});
  d.Entry(7, 7, {.name = "LAST", .ext = "DAT"});
  Bytes image = d.Image(Layout::JV1);
  // Checks the test disk before the program sees it. A JV1 image is plain 256-byte sectors, so
  // sector 172 starts at 172 * 256 = 44032. Entries are 32 bytes long with the name at offset 5,
  // so slot 7 of sector 179 has its name at 45824 + 7 * 32 + 5.
  ASSERT_EQ(image[44032 + 5], 'F');  // sector 172
  ASSERT_EQ(image[45824 + 7 * 32 + 5], 'L');  // sector 179
  ASSERT_EQ(OpenImage(image).outcome, OpenOutcome::Listed);
  EXPECT_EQ(ListTexts(s.List1), (std::vector<std::string>{"FIRST    DAT", "LAST     DAT"}));
  EXPECT_EQ(s.List1.ItemData(0), 172);
  EXPECT_EQ(s.List1.ItemData(1), 179);
  EXPECT_EQ(s.List2.ItemData(1), 7);
  EXPECT_EQ(s.direndsec, 179);
}

TEST_F(CommandTest, ListsSortWithoutCaseAndKeepEqualTextsInListingOrder) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  // Three entries of one text in different places, each with its own data.
  d.Entry(3, 2, {.name = "SAME", .ext = "DAT", .records = 5, .extentBytes = Extents({Pair(22, 0, 1)})});
  // Entered after the one in sector 3 but found before it, since the listing goes by sector and
  // slot and not by the order of these calls.
  d.Entry(1, 5, {.name = "SAME", .ext = "DAT", .records = 5, .extentBytes = Extents({Pair(20, 0, 1)})});
  d.Entry(1, 6, {.name = "SAME", .ext = "DAT", .records = 5, .extentBytes = Extents({Pair(21, 0, 1)})});
  // Equal to the other three when case is ignored. It comes before them only because it is in
  // sector 0 and is therefore listed first.
  d.Entry(0, 0, {.name = "same", .ext = "dat"});
  d.Entry(0, 1, {.name = "ZZ", .ext = "DAT"});
  d.Entry(0, 2, {.name = "\xE1", .ext = "DAT"});  // a-acute sorts as A-acute: after Z, before A-circumflex
  d.Entry(0, 3, {.name = "\xC2", .ext = "DAT"});
  d.Entry(4, 0, {.name = "Apple", .ext = "DAT"});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);

  const std::vector<std::string> texts{"Apple    DAT", "same     dat", "SAME     DAT", "SAME     DAT",
                                       "SAME     DAT", "ZZ       DAT", "\xE1        DAT",
                                       "\xC2        DAT"};
  EXPECT_EQ(ListTexts(s.List1), texts);
  EXPECT_EQ(ListTexts(s.List2), texts);
  // Sector and slot for each row of the sorted texts. The four equal names read 0/0, 1/5, 1/6 and
  // 3/2, which is the order of the directory. A sort that is not stable, or that moves the texts
  // without their data, fails here.
  const int sectors[] = {4, 0, 1, 1, 3, 0, 0, 0};
  const int slots[] = {0, 0, 5, 6, 2, 1, 2, 3};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(s.List1.ItemData(i), d.EntrySector(sectors[i])) << i;
    EXPECT_EQ(s.List2.ItemData(i), slots[i]) << i;
  }

  // Each row copies its own entry's file.
  const int firstTrack[] = {20, 21, 22};
  for (int n = 0; n < 3; ++n) {
    // All three rows save to SAME.DAT, so from the second copy on a file of that name already
    // exists, and the answer lets it be replaced.
    w.answers.push_back(Answer::Yes);
    ASSERT_EQ(Copy("SAME     DAT", n).outcome, CopyOutcome::Saved) << n;
    // Single density here has 10 sectors a track, so the rows give sectors 200 to 204, 210 to 214
    // and 220 to 224. Equal texts must still lead to different files.
    EXPECT_EQ(Saved("SAME.DAT"), Patterns(10 * firstTrack[n], 10 * firstTrack[n] + 4)) << n;
  }
}

// Entries begin at the third sector of the directory, so with two sectors there is nothing to
// read. That counts as a normal listing with empty lists, and the summary is still printed.
TEST_F(CommandTest, NothingListedWhenTheDirectoryHasTwoSectors) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .dirSectors = 2});
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  EXPECT_EQ(s.direndsec, d.DirStart() + 1);
  EXPECT_EQ(s.List1.ListCount(), 0);
  EXPECT_EQ(s.List2.ListCount(), 0);
  EXPECT_EQ(w.Printed().size(), 1u);
}

// One image in which the listing breaks off in the middle of the directory, either because a
// sector cannot be found or because it lacks the directory mark.
struct StopCase {
  const char* name;
  Layout layout;
  int firstSector;
  bool missing;  // the sector is not on the disk (else: it carries the ordinary mark)
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class ListingStopTest : public CommandTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ListingStopTest, StopsAtTheSectorAndListsNothingAfterIt) {
  const StopCase& c = GetParam();
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .firstSector = c.firstSector});
  // One entry in each of the eight entry sectors, named after its sector, so the last name listed
  // shows how far the listing got.
  for (int i = 0; i < 8; ++i) d.Entry(i, 0, {.name = "IN" + std::to_string(i), .ext = "DAT"});
  // Entry sector 3 (the directory's sixth sector) is the one that stops the listing.
  RecordedSector& stop = d.disk().Logical(d.EntrySector(3));
  // Number 40 lies outside the ten numbers a track uses here, so a search for the sector's real
  // number finds nothing, while the number of sectors on the disk stays the same.
  if (c.missing)
    stop.number = 40;
  else {
    stop.dirMark = false;
    d.disk().Logical(d.TrackStart(30)).dirMark = true;  // keeps the directory range
  }
  ASSERT_EQ(OpenImage(d.Image(c.layout)).outcome, OpenOutcome::PartialListing);
  // The range still reaches the tenth sector, so the listing ended at the bad sector and not
  // because the directory was taken to be shorter.
  EXPECT_EQ(s.direndsec, d.DirStart() + 9);
  EXPECT_EQ(ListTexts(s.List1), (std::vector<std::string>{"IN0      DAT", "IN1      DAT", "IN2      DAT"}));
  EXPECT_EQ(ListTexts(s.List2), ListTexts(s.List1));
  // The rows read before the stop must also reach the window, not just the lists in memory.
  EXPECT_EQ(w.shownList1, ListTexts(s.List1));
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(w.Printed().size(), 1u);
}

// The cases from sector 1 make sure that the stop falls on the same entry sector whichever number
// a track starts with.
INSTANTIATE_TEST_SUITE_P(Sectors, ListingStopTest,
                         ::testing::Values(StopCase{"Jv3Unmarked", Layout::JV3, 0, false},
                                           StopCase{"Jv3Missing", Layout::JV3, 0, true},
                                           StopCase{"Jv3MissingFromOne", Layout::JV3, 1, true},
                                           StopCase{"DmkUnmarked", Layout::DMK, 0, false},
                                           StopCase{"DmkUnmarkedFromOne", Layout::DMK, 1, false},
                                           StopCase{"DmkMissing", Layout::DMK, 0, true}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlip::testing
