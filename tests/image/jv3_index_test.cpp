// The JV3 header index against the walk it replaces: random tables (few
// distinct tracks and sectors, so that entries repeat on both sides), files
// that end inside the table, on a partial entry, just past offset 8704 and
// far beyond it, and every kind of query, including numbers no byte holds.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "image/jv3.h"
#include "testkit/fake_window.h"

namespace vorlip {
namespace {

struct Outcome {
  int16 errflg, datamarkjv;
  double fpa;
  std::size_t messages;
  std::optional<std::string> failure;
  bool operator==(const Outcome&) const = default;
};

// The walk when `index` is null, else the index's search.
Outcome Search(State& s, const Jv3Index* index, int16 mark) {
  testing::FakeWindow w;
  s.errflg = 0;
  s.datamarkjv = mark;
  s.fpa = -1;
  std::optional<std::string> failure;
  try {
    if (index)
      index->Find(s, &w);
    else
      FindJv3ByWalk(s, &w);
  } catch (const RunTimeFailure& f) {
    failure = f.what();
  }
  return {s.errflg, s.datamarkjv, s.fpa, w.messages.size(), failure};
}

void Load(State& s, const std::vector<std::uint8_t>& file) {
  s.diskbuf.bytes().assign(file.begin(), file.end());
  s.diskbuf.bytes().push_back(0);
  s.fileend = static_cast<int32>(file.size());
}

TEST(Jv3IndexTest, GivesWhatTheWalkGivesOnRandomTables) {
  std::mt19937 random(6);
  const int lengths[] = {0, 1, 2, 3, 4, 5, 300, 301, 302, 8703, 8704, 8705, 8706, 8707, 8708, 8709, 8710, 9000, 751360};
  const std::uint8_t flagChoices[] = {0x00, 0x10, 0x20, 0x30, 0x80, 0x90, 0xA0, 0xB0, 0x01, 0xFF};
  int queries = 0;
  for (int trial = 0; trial < 400; ++trial) {
    int length = lengths[trial % std::size(lengths)];
    std::vector<std::uint8_t> file(static_cast<std::size_t>(length));
    const int tracks = 1 + static_cast<int>(random() % 4), sectors = 1 + static_cast<int>(random() % 4);
    for (int pos = 0; pos + 2 < length && pos <= 8712; pos += 3) {
      file[pos] = random() % 50 == 0 ? 0xFF : static_cast<std::uint8_t>(random() % tracks);
      file[pos + 1] = static_cast<std::uint8_t>(random() % sectors);
      file[pos + 2] = flagChoices[random() % std::size(flagChoices)];
    }
    for (int pos = (length / 3) * 3; pos < length; ++pos) file[pos] = static_cast<std::uint8_t>(random() % tracks);
    State s;
    Load(s, file);
    auto index = Jv3Index::Build(s);
    for (int16 track : {-1, 0, 1, 2, 3, 4, 255, 256})
      for (int16 sector : {-1, 0, 1, 2, 3, 4, 255})
        for (int16 side : {-1, 0, 1, 2}) {
          s.TrkToFind = track;
          s.SecToFind = sector;
          s.SideToFind = side;
          const int16 mark = static_cast<int16>(random() % 2 ? 32 : 7);
          Outcome walked = Search(s, nullptr, mark);
          Outcome indexed = Search(s, index.get(), mark);
          ASSERT_EQ(walked, indexed) << "length " << length << " track " << track << " sector " << sector
                                     << " side " << side;
          ++queries;
        }
  }
  EXPECT_GT(queries, 0);
}

TEST(Jv3IndexTest, FullTableFindsTheLastEntryAndSeesOnlyItsOwnBytes) {
  // 2901 entries of distinct track and sector, then data whose bytes would
  // match if the walk read them as entries.
  std::vector<std::uint8_t> file(8704 + 2901 * 256, 0x05);
  for (int i = 0; i < 2901; ++i) {
    file[3 * i] = static_cast<std::uint8_t>(i / 36);
    file[3 * i + 1] = static_cast<std::uint8_t>(i % 36);
    file[3 * i + 2] = static_cast<std::uint8_t>(i % 7 == 0 ? 0x20 : 0x00);
  }
  State s;
  Load(s, file);
  auto index = Jv3Index::Build(s);
  for (int16 track : {0, 5, 80, 81}) {
    s.TrkToFind = track;
    s.SecToFind = 0x05;
    s.SideToFind = 0;
    EXPECT_EQ(Search(s, nullptr, 0), Search(s, index.get(), 0)) << "track " << track;
  }
  s.TrkToFind = 80;
  s.SecToFind = 20;  // entry 2900
  s.SideToFind = 0;
  Outcome last = Search(s, index.get(), 0);
  EXPECT_EQ(last.errflg, 0);
  EXPECT_EQ(last.fpa, 751104);
}

TEST(Jv3IndexTest, StandsAsideWhenTheImageChanges) {
  State s;
  Load(s, std::vector<std::uint8_t>(8704 + 256, 0));
  auto index = Jv3Index::Build(s);
  EXPECT_TRUE(index->Describes(s));
  Load(s, std::vector<std::uint8_t>(8704 + 512, 0));
  EXPECT_FALSE(index->Describes(s));
}

}  // namespace
}  // namespace vorlip
