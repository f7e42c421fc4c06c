// Geometry that the JV3 and DMK scans agree on for the same recorded disk:
// tracks, sides, track starts and the directory range.
#include <gtest/gtest.h>

#include <functional>

#include "support/image_fixture.h"

namespace vorlip::testing {
namespace {

enum class Kind { JV3, DMK };
void PrintTo(Kind k, std::ostream* os) { *os << (k == Kind::JV3 ? "Jv3" : "Dmk"); }

struct ScanCase {
  const char* name;
  std::function<Disk()> disk;
  int tracks, sides, secpertrk;
  int dirstartsec, direndsec;  // before any base is taken off
};
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

Bytes Build(Kind kind, const Disk& disk) {
  if (kind == Kind::JV3) return ToJv3(disk);
  return ToDmk(disk, {.trackLength = disk.sectors.at(0).doubleDensity ? 6400 : 3264});
}

// Logical number of the first sector of track t in storage order.
int FirstSectorOfTrack(const Disk& disk, int t) {
  for (std::size_t i = 0; i < disk.sectors.size(); ++i)
    if (disk.sectors[i].track == t) return static_cast<int>(i);
  return -1;
}

RecordedSector& At(Disk& d, int track, int side, int position) {
  int perSide = 0;
  for (const auto& s : d.sectors)
    if (s.track == 0 && s.side == 0) ++perSide;
  int sides = 1;
  for (const auto& s : d.sectors)
    if (s.side == 1) sides = 2;
  return d.Logical((track * sides + side) * perSide + position);
}

std::vector<ScanCase> Cases() {
  return {
      {"SingleSidedSingleDensity", [] { return StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10}); },
       40, 1, 10, 170, 179},
      {"DoubleSidedDoubleDensity",
       [] { return StandardDisk({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true}); }, 40, 2,
       18, 612, 629},
      // Recorded numbers from 1: the start is the run base plus 1.
      {"NumberedFromOne",
       [] { return StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .firstSector = 1}); }, 40, 1, 10,
       171, 180},
      {"EightyTracksDirectoryOnTrack20",
       [] { return StandardDisk({.tracks = 80, .sides = 1, .sectorsPerSide = 10, .dirTrack = 20}); }, 80, 1, 10,
       200, 209},
      // The first marked sector is on side 1: marked side-0 sectors do not
      // move the start, though they count in the range.
      {"FirstMarkOnSideOne",
       [] {
         Disk d = StandardDisk({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
         At(d, 16, 1, 5).dirMark = true;
         return d;
       },
       40, 2, 18, 16 * 36 + 18 + 5, 16 * 36 + 18 + 5 + 18},
      // The lowest recorded number below 30 wins, the first of equal ones;
      // a marked sector numbered 31 never starts the directory.
      {"LowestNumberFirstWins",
       [] {
         Disk d = StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .dirSectors = 0});
         At(d, 17, 0, 0).number = 31;
         At(d, 17, 0, 1).number = 4;
         At(d, 17, 0, 2).number = 2;
         At(d, 18, 0, 0).number = 2;
         At(d, 18, 0, 2).number = 0;
         for (auto [t, k] : {std::pair{17, 0}, {17, 1}, {17, 2}, {18, 0}}) At(d, t, 0, k).dirMark = true;
         return d;
       },
       40, 1, 10, 172, 175},
      // Without a marked sector the start keeps its value (55 here) and the
      // range is empty.
      {"NoDirectoryMark",
       [] { return StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .dirSectors = 0}); }, 40, 1, 10,
       55, 54},
  };
}

class GeometryScanTest : public ImageTest,
                         public ::testing::WithParamInterface<std::tuple<Kind, ScanCase>> {};

TEST_P(GeometryScanTest, FindsTracksSidesTrackStartsAndTheDirectory) {
  const auto& [kind, c] = GetParam();
  Disk disk = c.disk();
  s.dirstartsec = 55;
  ASSERT_EQ(Analyse(Build(kind, disk)), kind == Kind::JV3 ? Container::JV3 : Container::DMK);
  EXPECT_EQ(s.tracks, c.tracks);
  EXPECT_EQ(s.sides, c.sides);
  for (int t = 0; t < c.tracks; ++t) {
    EXPECT_EQ(s.secpertrk.at(t), c.secpertrk) << "track " << t;
    EXPECT_EQ(s.trkstartsec.at(t), FirstSectorOfTrack(disk, t)) << "track " << t;
  }
  EXPECT_EQ(s.dirstartsec, c.dirstartsec);
  EXPECT_EQ(s.direndsec, c.direndsec);
  EXPECT_EQ(s.filetype, kind == Kind::JV3 ? "JV3" : "DMK");
  EXPECT_TRUE(w.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Disks, GeometryScanTest,
                         ::testing::Combine(::testing::Values(Kind::JV3, Kind::DMK), ::testing::ValuesIn(Cases())),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Kind::JV3 ? "Jv3" : "Dmk") +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace vorlip::testing
