// The split that resumes its track search where the last one ended, as the
// walk over every sector of a disk uses it, against the split that searches
// from track 0: the same fields and the same failures for ascending L over
// any ascending table of track starts.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "image/image.h"

namespace vorlip {
namespace {

struct Split {
  int16 track = 0, side = 0, sector = 0;
  std::optional<std::string> failure;
  bool operator==(const Split&) const = default;
};

template <class Do>
Split Outcome(State& s, Do split) {
  Split r;
  try {
    split();
    r = {s.TrkToFind, s.SideToFind, s.SecToFind, std::nullopt};
  } catch (const RunTimeFailure& f) {
    r.failure = f.what();
  }
  return r;
}

TEST(SplitResumeTest, FindsWhatTheWholeSearchFinds) {
  std::mt19937 random(22);
  for (int trial = 0; trial < 300; ++trial) {
    State s;
    s.tracks = static_cast<int16>(1 + random() % 81);
    s.jv1 = static_cast<int16>(random() % 2);
    s.firstsecnum = static_cast<int16>(random() % 2);
    int start = 0;
    for (int t = 0; t < s.tracks; ++t) {
      s.trkstartsec.at(t) = static_cast<int16>(start);
      s.secpertrk.at(t) = static_cast<int16>(random() % 20);
      start += static_cast<int>(random() % 40);  // tracks of no sectors too
    }
    int from = 0;
    for (int L = 0; L < start + 40; ++L) {
      const Split whole = Outcome(s, [&] { SplitLogicalSector(s, static_cast<int16>(L)); });
      const Split part = Outcome(s, [&] { SplitLogicalSectorFrom(s, static_cast<int16>(L), from); });
      ASSERT_EQ(whole, part) << "trial " << trial << ", L " << L;
    }
  }
}

}  // namespace
}  // namespace vorlip
