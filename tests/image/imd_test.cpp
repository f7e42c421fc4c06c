// IMD files built in code, read back: every sector the builder wrote is
// found where it lies (or, not being 256 bytes, never handed out), holds
// the bytes the builder meant and answers with the mark and the data error
// its record type carries; the header test on both sides; damage further on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/imd.h"
#include "support/image_fixture.h"
#include "testkit/imd_builder.h"

namespace vorlip::testing {
namespace {

class ImdSample : public ImageTest, public ::testing::WithParamInterface<SampleImd> {};

TEST_P(ImdSample, EverySectorReadsAsTheBuilderMeantIt) {
  const ImdPlan& plan = GetParam().plan;
  Load(ToImd(plan));
  ASSERT_TRUE(LooksLikeImd(s));
  ScanImd(s);
  EXPECT_EQ(s.filetype, "IMD");
  for (const ImdTrackPlan& t : plan.tracks) {
    for (const ImdSectorPlan& sector : t.sectors) {
      SCOPED_TRACE("cylinder " + std::to_string(t.cylinder) + " head " + std::to_string(t.head) + " sector " +
                   std::to_string(sector.number));
      s.TrkToFind = static_cast<int16>(t.cylinder);
      s.SideToFind = static_cast<int16>(t.head);
      s.SecToFind = static_cast<int16>(sector.number);
      FindSector(s, w);
      const SectorAnswer answer = SearchAnswer(s);
      EXPECT_EQ(s.extra.imdRecord, sector.type);
      if (sector.data.size() != 256) {
        EXPECT_FALSE(answer.found);
        continue;
      }
      ASSERT_TRUE(answer.found);
      EXPECT_EQ(SectorAtFpa(), MeantData(sector));
      const SectorMark mark = sector.type == 0               ? SectorMark::None
                              : ImdRecordDeleted(sector.type) ? SectorMark::Directory
                                                              : SectorMark::Ordinary;
      EXPECT_EQ(answer.mark, mark);
      EXPECT_EQ(ImdRecordDataError(s.extra.imdRecord), sector.type >= 5);
    }
  }
  // A number no track records is missing.
  s.TrkToFind = 0;
  s.SideToFind = 0;
  s.SecToFind = 200;
  FindSector(s, w);
  EXPECT_FALSE(SearchAnswer(s).found);
  EXPECT_TRUE(w.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Built, ImdSample, ::testing::ValuesIn(SampleImds()), [](const auto& info) {
  std::string name;
  for (char c : info.param.name) name += c == '-' ? '_' : c;
  return name;
});

ImdPlan OneTrack() { return SampleImds().front().plan; }

TEST_F(ImageTest, ImdGeometryFollowsTheRecords) {
  for (const SampleImd& sample : SampleImds()) {
    if (sample.name != "mixed-density" && sample.name != "two-sided") continue;
    SCOPED_TRACE(sample.name);
    Load(ToImd(sample.plan));
    ScanImd(s);
    EXPECT_EQ(s.tracks, 40);
    EXPECT_EQ(s.sides, sample.name == "two-sided" ? 2 : 1);
    EXPECT_EQ(s.dens, sample.name == "two-sided" ? 2 : 3);
    EXPECT_EQ(s.secpertrk.at(0), 18);
    EXPECT_EQ(s.trkstartsec.at(17), 17 * 18 * s.sides);
    EXPECT_EQ(s.sectorcount, 40 * 18 * s.sides);
    // The directory: the deleted-data run of track 17, side 0.
    EXPECT_EQ(s.dirstartsec, 17 * 18 * s.sides);
    EXPECT_EQ(s.direndsec, 17 * 18 * s.sides + 17);
  }
}

// Files that begin like an IMD file but are not one: the header test fails
// and nothing of the reading runs.
TEST_F(ImageTest, HeaderTestTurnsDownWhatDoesNotParse) {
  const Bytes good = ToImd(OneTrack());
  const std::size_t first = static_cast<std::size_t>(std::find(good.begin(), good.end(), 0x1A) - good.begin()) + 1;
  struct Case {
    const char* what;
    Bytes image;
  };
  std::vector<Case> cases;
  Bytes b = good;
  b[0] = 'i';
  cases.push_back({"signature", b});
  cases.push_back({"no 0x1A", Bytes(good.begin(), good.begin() + static_cast<long>(first) - 1)});
  cases.push_back({"no track record", Bytes(good.begin(), good.begin() + static_cast<long>(first))});
  b = good;
  b[first] = 6;
  cases.push_back({"mode 6", b});
  b = good;
  b[first + 2] = 2;
  cases.push_back({"head 2", b});
  b = good;
  b[first + 4] = 7;
  cases.push_back({"size code 7", b});
  b = good;
  b[first + 5 + 9] = 9;  // the first data record's type
  cases.push_back({"record type 9", b});
  cases.push_back({"cut short", Bytes(good.begin(), good.begin() + static_cast<long>(first) + 300)});
  for (const Case& c : cases) {
    Load(c.image);
    EXPECT_FALSE(LooksLikeImd(s)) << c.what;
  }
  Load(good);
  EXPECT_TRUE(LooksLikeImd(s));
}

// A file whose first record parses but whose later ones are damaged is an
// IMD file the reading refuses as a run-time failure, saying where.
TEST_F(ImageTest, DamageBeyondTheFirstRecordIsARunTimeFailure) {
  const Bytes good = ToImd(OneTrack());
  ImdPlan twice = OneTrack();
  twice.tracks.push_back(twice.tracks.front());
  ImdPlan far = OneTrack();
  far.tracks.back().cylinder = 81;
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"cut short", Bytes(good.begin(), good.end() - 10)},
      {"a track recorded twice", ToImd(twice)},
      {"cylinder 81", ToImd(far)},
  };
  for (const auto& [what, image] : cases) {
    Load(image);
    ASSERT_TRUE(LooksLikeImd(s)) << what;
    EXPECT_THROW(ScanImd(s), RunTimeFailure) << what;
  }
}

}  // namespace
}  // namespace vorlip::testing
