// The JV1 geometry: the fixed 40-track layout, and the whole tracks of longer
// files (up to 81) so that no sector beyond track 39 is read from elsewhere.
#include <gtest/gtest.h>

#include "support/image_fixture.h"

namespace vorlip::testing {
namespace {

TEST_F(ImageTest, Jv1FortyTrackGeometry) {
  // Fields the JV1 path does not set keep the previous image's values.
  ASSERT_EQ(Analyse(ToDmk(StandardDisk({.tracks = 40, .sectorsPerSide = 18, .doubleDensity = true}))),
            Container::DMK);
  ASSERT_EQ(Analyse(ToJv1(Jv1Disk(40))), Container::JV1);
  EXPECT_EQ(s.jv1, 1);
  EXPECT_EQ(s.dmkflag, 0);
  EXPECT_EQ(s.dens, 1);
  EXPECT_EQ(s.sides, 1);
  EXPECT_EQ(s.spt, 10);
  EXPECT_EQ(s.tracks, 40);
  for (int t = 0; t < 40; ++t) {
    EXPECT_EQ(s.secpertrk.at(t), 10) << t;
    EXPECT_EQ(s.trkstartsec.at(t), 10 * t) << t;
  }
  EXPECT_EQ(s.dirstartsec, 170);
  EXPECT_EQ(s.direndsec, 179);
  EXPECT_EQ(s.dd, "   S/Density");
  EXPECT_EQ(s.sda, "  S/Sided");
  EXPECT_EQ(s.filetype, "JV1");
  EXPECT_EQ(s.trkindex, 6400);
  EXPECT_EQ(s.damindex, 44);
  EXPECT_EQ(s.spg, 6);
}

struct Jv1Size {
  long long bytes;
  int tracks;
};
void PrintTo(const Jv1Size& c, std::ostream* os) { *os << c.bytes << " bytes: " << c.tracks << " tracks"; }

class Jv1TracksTest : public ImageTest, public ::testing::WithParamInterface<Jv1Size> {};

TEST_P(Jv1TracksTest, TracksAreTheWholeTracksOfTheFileFrom40To81) {
  Bytes image = ToJv1(Jv1Disk(90));
  image.resize(static_cast<std::size_t>(GetParam().bytes));
  ASSERT_EQ(Analyse(image), Container::JV1);
  const int tracks = GetParam().tracks;
  EXPECT_EQ(s.tracks, tracks);
  for (int t = 0; t < kTrackTableSize; ++t) {
    EXPECT_EQ(s.secpertrk.at(t), t < tracks ? 10 : 0) << t;
    EXPECT_EQ(s.trkstartsec.at(t), t < tracks ? 10 * t : 0) << t;
  }
  EXPECT_EQ(s.dirstartsec, 170);
  EXPECT_EQ(s.direndsec, 179);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Jv1TracksTest,
                         ::testing::Values(Jv1Size{3, 40}, Jv1Size{35 * 2560, 40}, Jv1Size{40 * 2560, 40},
                                           Jv1Size{41 * 2560 - 1, 40}, Jv1Size{41 * 2560, 41},
                                           Jv1Size{80 * 2560 + 256, 80}, Jv1Size{81 * 2560, 81},
                                           Jv1Size{90 * 2560, 81}),
                         [](const auto& info) { return std::to_string(info.param.bytes) + "Bytes"; });

// Every sector of an 80-track image is found at its own place.
TEST_F(ImageTest, Jv1EightyTrackSectorsAreReadFromTheirOwnTracks) {
  Disk disk = Jv1Disk(80);
  ASSERT_EQ(Analyse(ToJv1(disk)), Container::JV1);
  for (int L : {399, 400, 401, 795, 799}) {
    Locate(L);
    EXPECT_EQ(s.TrkToFind, L / 10) << L;
    EXPECT_EQ(s.SecToFind, L % 10) << L;
    EXPECT_EQ(s.errflg, 0);
    EXPECT_EQ(s.fpa, 256.0 * L);
    EXPECT_EQ(SectorAtFpa(), disk.Data(L)) << L;
  }
}

}  // namespace
}  // namespace vorlip::testing
