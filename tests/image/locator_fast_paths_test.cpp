// The locator's direct reads against the checked reads they stand for:
// SplitLogicalSector's track search and the pointer-table read give the same
// fields and fail in the same cases, on random tables (not in order, tracks
// past the tables' end) and tables cut by the end of diskbuf.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "image/image.h"

namespace vorlip {
namespace {

// SplitLogicalSector as first written: every entry through a checked read.
void CheckedSplit(State& s, int16 L) {
  // If no start lies above L, t stays at the track count, so the last track is split even for an L
  // past its end.
  int t = s.tracks;
  for (int i = 0; i < s.tracks; ++i)
    if (L < s.trkstartsec.at(i)) {
      t = i;
      break;
    }
  int previous = t - 1;
  // Stored before the checked reads below, so a split that fails on track -1 still leaves -1 here.
  s.TrkToFind = Checked16(previous);
  s.SecToFind = Checked16(L - s.trkstartsec.at(previous));
  s.SideToFind = 0;
  // With 10 sectors per track and start 0, L 17 gives position 17, then side 1, sector 7. One
  // subtraction only: a larger remainder stays as it is.
  if (s.SecToFind >= s.secpertrk.at(previous)) {
    s.SideToFind = 1;
    s.SecToFind = Checked16(s.SecToFind - s.secpertrk.at(previous));
  }
  if (s.jv1 == 0) s.SecToFind = Checked16(s.SecToFind + s.firstsecnum);
}

// Returns the number of entries before the first zero one; entries from there on are left
// untouched.
int CheckedPointerTable(const State& s, wide start, FixedTable<int16, kIdamTableSize>& table) {
  for (int j = 0; j < kIdamTableSize; ++j) {
    // Low byte first, top bit dropped: bytes 0x34 0x92 give 0x1234, and 0x00 0x80 counts as zero
    // and ends the table. The mask also keeps the value within int16.
    int value = (s.diskbuf.at(start + 2 * j + 1) & 0x7F) * 256 + s.diskbuf.at(start + 2 * j);
    if (value == 0) return j;
    table.at(j) = static_cast<int16>(value);
  }
  return kIdamTableSize;
}

struct Split {
  int16 track = -7, side = -7, sector = -7;
  bool failed = false;
  bool operator==(const Split&) const = default;
};

template <class Procedure>
Split SplitWith(State& s, int16 L, Procedure split) {
  Split r;
  // The same preset before both procedures makes a field left unwritten by just one of them show
  // up as a difference.
  s.TrkToFind = s.SideToFind = s.SecToFind = -7;
  try {
    split(s, L);
  } catch (const RunTimeFailure&) {
    r.failed = true;
  }
  // Copied after a failure too, so the fields written before it are compared as well.
  r.track = s.TrkToFind;
  r.side = s.SideToFind;
  r.sector = s.SecToFind;
  return r;
}

TEST(LocatorFastPathsTest, TrackSearchGivesWhatCheckedReadsGive) {
  std::mt19937 random(61);
  int failures = 0, splits = 0;
  for (int trial = 0; trial < 300; ++trial) {
    State s;
    const int16 trackCounts[] = {-1, 0, 1, 2, 40, 80, 81, 82, 300};
    s.tracks = trackCounts[trial % std::size(trackCounts)];
    const bool ordered = trial % 3 != 0;
    for (int t = 0; t < kTrackTableSize; ++t) {
      s.secpertrk.at(t) = static_cast<int16>(random() % 20);
      s.trkstartsec.at(t) = static_cast<int16>(ordered ? 18 * t : static_cast<int>(random() % 1500));
    }
    // With start 0 at track 0, a negative L stops at the first entry and gives track -1, while L
    // from 0 up never does.
    s.trkstartsec.at(0) = 0;
    s.jv1 = static_cast<int16>(random() % 2);
    s.firstsecnum = static_cast<int16>(random() % 2);
    // In the ordered tables 17 and 18 lie either side of the first track boundary; 1439 and 1457
    // end tracks 79 and 80.
    for (int16 L : {int16{-32768}, int16{-1}, int16{0}, int16{1}, int16{17}, int16{18}, int16{1439}, int16{1457},
                    int16{32767}, static_cast<int16>(random() % 1600), static_cast<int16>(random() % 1600)}) {
      Split checked = SplitWith(s, L, CheckedSplit);
      Split direct = SplitWith(s, L, SplitLogicalSector);
      ASSERT_EQ(checked, direct) << "tracks " << s.tracks << " L " << L;
      failures += checked.failed;
      ++splits;
    }
  }
  // Both outcomes must occur, or the comparison would have covered only one of them.
  EXPECT_GT(failures, 0);
  EXPECT_LT(failures, splits);
}

TEST(LocatorFastPathsTest, PointerTableReadGivesWhatCheckedReadsGive) {
  std::mt19937 random(62);
  for (int trial = 0; trial < 500; ++trial) {
    State s;
    auto& bytes = s.diskbuf.bytes();
    bytes.resize(static_cast<std::size_t>(1 + random() % 160));
    // Extra zero bytes make tables end early at varied places.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());
    // As after a load, diskbuf holds one byte more than fileend counts.
    s.fileend = static_cast<int32>(bytes.size() - 1);
    // Runs from -2 to size + 1, so reads begin before, inside and past the buffer.
    const wide start = static_cast<wide>(random() % (bytes.size() + 4)) - 2;
    FixedTable<int16, kIdamTableSize> checked, direct;
    // Empty means the read failed, so the counts match only if both fail or both return the same
    // number.
    std::optional<int> checkedCount, directCount;
    try {
      checkedCount = CheckedPointerTable(s, start, checked);
    } catch (const RunTimeFailure&) {
    }
    try {
      directCount = ReadPointerTable(s, start, direct);
    } catch (const RunTimeFailure&) {
    }
    ASSERT_EQ(checkedCount, directCount) << "size " << bytes.size() << " start " << start;
    // Checked after failures too: entries stored before the failing read must agree.
    for (int j = 0; j < kIdamTableSize; ++j) ASSERT_EQ(checked.at(j), direct.at(j)) << "entry " << j;
  }
}

}  // namespace
}  // namespace vorlip
