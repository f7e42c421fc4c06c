// The sorted lists: the same order as a stable sort of the texts (equal
// texts in the order they came), the index each addition reports, and a
// listing of many entries in reverse order in well under a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/command_fixture.h"

namespace vorlip::testing {
namespace {

TEST(SortedList, KeepsTheOrderOfAStableSortAndReportsEachIndex) {
  // Few distinct texts, so that equal ones (also equal but for case) are common.
  const std::vector<std::string> words = {"B", "a", "A", "\xE9", "\xC9", "ab", "AB", "", "b", "\xFF", "Z"};
  std::mt19937 random(7);
  for (int count : {1, 2, 10, 300, 3000}) {
    SCOPED_TRACE(count);
    SortedList list;
    std::vector<std::pair<std::string, int>> reference;  // text, order of addition
    for (int k = 0; k < count; ++k) {
      const std::string text = words[random() % words.size()] + words[random() % words.size()];
      const int index = list.AddItem(text);
      list.SetItemData(index, k);
      auto place = std::upper_bound(reference.begin(), reference.end(), text,
                                    [](const std::string& t, const auto& item) { return ListTextLess(t, item.first); });
      ASSERT_EQ(index, place - reference.begin()) << k;
      ASSERT_EQ(list.NewIndex, index);
      reference.insert(place, {text, k});
      if (k == 0) list.ListIndex = 0;  // the first item is selected from here on
    }
    ASSERT_EQ(list.ListCount(), count);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(list.Text(i), reference[static_cast<std::size_t>(i)].first);
      EXPECT_EQ(list.ItemData(i), reference[static_cast<std::size_t>(i)].second);
      EXPECT_EQ(list.Items()[static_cast<std::size_t>(i)].itemData, list.ItemData(i));
      if (list.ItemData(i) == 0) {
        EXPECT_EQ(list.ListIndex, i) << "the selection moves with its item";
      }
    }
    EXPECT_THROW(list.Text(count), RunTimeFailure);
    EXPECT_THROW(list.ItemData(-1), RunTimeFailure);
  }
}

// JV3, 80 tracks of 18 sectors on two sides, whose first `sectors` sectors
// all carry the directory mark; the listed ones (from the third on) are full
// of entries named in falling order.
Bytes ReverseListingJv3(int sectors) {
  Disk disk = StandardDisk({.tracks = 80, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  for (auto& sector : disk.sectors) sector.dirMark = false;
  const int entries = (sectors - 2) * 8;
  for (int L = 0; L < sectors; ++L) disk.Logical(L).dirMark = true;
  for (int k = 0; k < entries; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "N%07d", entries - k);
    PutEntry(disk, 2 + k / 8, k % 8, DirEntry{0x10, name, "DAT", 1, {0xFF}});
  }
  return ToJv3(disk);
}

class LongListing : public CommandTest {};

// A plain build lists them in well under a second; the sanitizers slow every
// step some tenfold (one insertion moving the list took 84 s there).
#ifdef __SANITIZE_ADDRESS__
constexpr double kLimit = 10.0;
#else
constexpr double kLimit = 1.0;
#endif

TEST_F(LongListing, ManyEntriesInReverseOrderListInUnderASecond) {
  const int entries = 22664;
  const Bytes image = ReverseListingJv3(entries / 8 + 2);
  const auto start = std::chrono::steady_clock::now();
  const OpenResult r = OpenImage(image);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(r.outcome, OpenOutcome::Listed) << r.error;
  ASSERT_EQ(s.List1.ListCount(), entries);
  ASSERT_EQ(s.List2.ListCount(), entries);
  EXPECT_EQ(s.List1.Text(0), "N0000001 DAT");
  EXPECT_EQ(s.List1.Text(entries - 1), "N0022664 DAT");
  EXPECT_EQ(s.List1.ItemData(0), 2 + (entries - 1) / 8);  // the last entry listed
  EXPECT_EQ(s.List2.ItemData(0), (entries - 1) % 8);
  const double seconds = std::chrono::duration<double>(took).count();
  std::printf("listing of %d entries in reverse order: %.3f s\n", entries, seconds);
  EXPECT_LT(seconds, kLimit);
}

}  // namespace
}  // namespace vorlip::testing
