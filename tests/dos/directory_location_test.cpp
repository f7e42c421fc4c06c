// Directory location and the DOS variant: the density and sides texts, how
// the disk numbers its sectors, the Newdos/80 marker on track 0 or else on
// track 1 with its lump size, and the granule text of the summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/command_fixture.h"

namespace vorlip::testing {
namespace {

struct MarkerCase {
  const char* name;
  Layout layout;
  int firstSector;
  int track0Lump;  // -1: no marker on track 0
  int track1Lump;  // -1: no marker on track 1
  int newdos, spg, spl;
};
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class MarkerTest : public CommandTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTest, FindsTheMarkerAndTheLumpSize) {
  const MarkerCase& c = GetParam();
  DosDisk d({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .firstSector = c.firstSector, .doubleDensity = true});
  // Byte 5 of the third sectors holds a value that would show if read without the marker.
  d.disk().Data(d.TrackStart(0) + 2)[5] = 7;
  d.disk().Data(d.TrackStart(1) + 2)[5] = 9;
  if (c.track0Lump >= 0) d.NewdosMarker(0, c.track0Lump);
  if (c.track1Lump >= 0) d.NewdosMarker(1, c.track1Lump);
  d.Entry(0, 0, {.name = "FILE", .ext = "DAT", .records = 1, .extentBytes = Extents({Pair(20, 0, 1)})});
  s.spl = 77;  // left by an earlier image

  ASSERT_EQ(OpenImage(d.Image(c.layout)).outcome, OpenOutcome::Listed);
  EXPECT_EQ(s.firstsecnum, c.firstSector);
  EXPECT_EQ(s.dirstartsec, d.DirStart());
  EXPECT_EQ(s.direndsec, d.DirStart() + 17);
  EXPECT_EQ(s.newdosflag, c.newdos);
  EXPECT_EQ(s.spg, c.spg);
  EXPECT_EQ(s.spl, c.spl);
  EXPECT_EQ(s.spgaa, "   Spg = " + std::to_string(c.spg));
  EXPECT_EQ(s.dd, "   D/Density");
  EXPECT_EQ(s.sda, "  D/Sided");
  std::vector<std::string> printed{" 40 Track   D/Density  D/Sided  Sec/Cyl. = 36 ( 18 * 2)" + s.spgaa};
  if (c.newdos) printed.push_back("Newdos/80");
  EXPECT_EQ(w.Printed(), printed);
  EXPECT_EQ(ListTexts(s.List1), std::vector<std::string>{"FILE     DAT"});
  EXPECT_TRUE(w.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Disks, MarkerTest,
    ::testing::Values(MarkerCase{"Jv3NoMarker", Layout::JV3, 0, -1, -1, 0, 6, 77},
                      MarkerCase{"Jv3Track0", Layout::JV3, 0, 2, -1, 1, 5, 10},
                      MarkerCase{"Jv3OnlyTrack1", Layout::JV3, 0, -1, 3, 1, 5, 15},
                      MarkerCase{"Jv3FromOneNoMarker", Layout::JV3, 1, -1, -1, 0, 6, 77},
                      MarkerCase{"Jv3FromOneOnlyTrack1", Layout::JV3, 1, -1, 4, 1, 5, 20},
                      MarkerCase{"DmkNoMarker", Layout::DMK, 0, -1, -1, 0, 6, 77},
                      MarkerCase{"DmkTrack0WinsOverTrack1", Layout::DMK, 0, 2, 3, 1, 5, 10},
                      MarkerCase{"DmkOnlyTrack1", Layout::DMK, 0, -1, 3, 1, 5, 15},
                      MarkerCase{"DmkFromOneTrack0", Layout::DMK, 1, 6, -1, 1, 5, 30},
                      MarkerCase{"DmkFromOneOnlyTrack1", Layout::DMK, 1, -1, 1, 1, 5, 5}),
    [](const ::testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

TEST_F(CommandTest, Jv1MarkerIsByte751AndItsLumpByte517) {
  DosDisk d = DosDisk::Jv1();
  d.NewdosMarker(0, 3);
  Bytes image = d.Image(Layout::JV1);
  ASSERT_EQ(image[751], 0xA5);
  ASSERT_EQ(image[517], 3);
  ASSERT_EQ(OpenImage(image).outcome, OpenOutcome::Listed);
  EXPECT_EQ(s.newdosflag, 1);
  EXPECT_EQ(s.spg, 5);
  EXPECT_EQ(s.spl, 15);
  EXPECT_EQ(w.Printed(), (std::vector<std::string>{
                             " 40 Track   S/Density  S/Sided  Sec/Cyl. = 10 ( 10 * 1)   Spg = 5", "Newdos/80"}));
}

TEST_F(CommandTest, Jv1LooksOnlyAtTrack0) {
  DosDisk d = DosDisk::Jv1();
  d.NewdosMarker(1, 3);
  ASSERT_EQ(OpenImage(d.Image(Layout::JV1)).outcome, OpenOutcome::Listed);
  EXPECT_EQ(s.newdosflag, 0);
  EXPECT_EQ(w.Printed().size(), 1u);
}

TEST_F(CommandTest, TextsAndFlagsDoNotDependOnTheImageBefore) {
  // A double-density Newdos/80 disk first...
  DosDisk newdos({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  newdos.NewdosMarker(0, 2);
  ASSERT_EQ(OpenImage(newdos.Image(Layout::DMK), "a.dsk").outcome, OpenOutcome::Listed);
  ASSERT_EQ(s.newdosflag, 1);

  // ...then a JV1 disk without the marker: 5 sectors a granule, and no red text.
  ASSERT_EQ(OpenImage(DosDisk::Jv1().Image(Layout::JV1), "b.dsk").outcome, OpenOutcome::Listed);
  EXPECT_EQ(s.newdosflag, 0);
  EXPECT_EQ(s.spg, 5);
  EXPECT_EQ(s.spgaa, "   Spg = 5");
  EXPECT_EQ(w.Printed(),
            std::vector<std::string>{" 40 Track   S/Density  S/Sided  Sec/Cyl. = 10 ( 10 * 1)   Spg = 5"});

  // ...then a plain double-density JV3 disk keeps the 6 of its scan.
  ASSERT_EQ(OpenImage(DosDisk({.tracks = 40, .sectorsPerSide = 18, .doubleDensity = true}).Image(Layout::JV3),
                      "c.dsk")
                .outcome,
            OpenOutcome::Listed);
  EXPECT_EQ(s.newdosflag, 0);
  EXPECT_EQ(w.Printed(),
            std::vector<std::string>{" 40 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 6"});
}

TEST_F(CommandTest, MixedDensityShowsDualDensity) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .doubleDensity = true});
  for (int k = 0; k < 10; ++k) d.disk().Logical(k).doubleDensity = false;  // a single-density track 0
  ASSERT_EQ(OpenImage(d.Image(Layout::JV3)).outcome, OpenOutcome::Listed);
  EXPECT_EQ(s.dd, "   Dual/Density");
  EXPECT_EQ(w.Printed(),
            std::vector<std::string>{" 40 Track   Dual/Density  S/Sided  Sec/Cyl. = 10 ( 10 * 1)   Spg = 5"});
}

class ProbeTest : public CommandTest, public ::testing::WithParamInterface<Layout> {};

TEST_P(ProbeTest, NoThirdSectorOnTrack0ListsNothing) {
  // The Newdos/80 disk opened before leaves newdosflag at 1.
  DosDisk before({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  before.NewdosMarker(0, 2);
  ASSERT_EQ(OpenImage(before.Image(GetParam()), "before.dsk").outcome, OpenOutcome::Listed);
  const int clears = w.clears;

  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  d.Entry(0, 0, {.name = "FILE", .ext = "DAT"});
  d.disk().Logical(2).number = 50;
  OpenResult r = OpenImage(d.Image(GetParam()));
  EXPECT_EQ(r.outcome, OpenOutcome::SilentEnd);
  EXPECT_EQ(s.direndsec, d.DirStart() + 9);  // the directory was found
  EXPECT_EQ(s.List1.ListCount(), 0);
  EXPECT_EQ(w.clears, clears + 1);
  EXPECT_TRUE(w.drawing.empty());
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(s.newdosflag, 1);  // not yet looked at
}

TEST_P(ProbeTest, NoThirdSectorOnTrack1ListsNothing) {
  DosDisk before({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  before.NewdosMarker(0, 2);
  ASSERT_EQ(OpenImage(before.Image(GetParam()), "before.dsk").outcome, OpenOutcome::Listed);

  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  d.Entry(0, 0, {.name = "FILE", .ext = "DAT"});
  d.disk().Logical(d.TrackStart(1) + 2).number = 50;
  EXPECT_EQ(OpenImage(d.Image(GetParam())).outcome, OpenOutcome::SilentEnd);
  EXPECT_EQ(s.List1.ListCount(), 0);
  EXPECT_TRUE(w.drawing.empty());
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(s.newdosflag, 0);
}

INSTANTIATE_TEST_SUITE_P(Containers, ProbeTest, ::testing::Values(Layout::JV3, Layout::DMK),
                         [](const ::testing::TestParamInfo<Layout>& info) { return LayoutName(info.param); });

TEST_F(CommandTest, NumberingProbeShowsNoMessageOnAShortJv3Image) {
  // Four header entries of track 0 (sectors 1, 2, 4, 5), the end mark, and
  // nothing else: no sector 0, so the disk counts from 1; the marker probe for
  // sector 3 then walks to the end of the file and shows the locator's message
  // once.  The numbering probe before it shows nothing.
  Bytes image{0, 1, 0, 0, 2, 0, 0, 4, 0, 0, 5, 0, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(OpenImage(image).outcome, OpenOutcome::SilentEnd);
  EXPECT_EQ(s.firstsecnum, 1);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0], messages::Jv3NotFound());
  EXPECT_EQ(w.messages[0].text, "** ERROR **  Not found, or File format faulty");
  EXPECT_EQ(w.messages[0].title, "Error");
}

}  // namespace
}  // namespace vorlip::testing
