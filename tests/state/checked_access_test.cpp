/*
 * Checks the state record's starting values, the memory behind the byte buffers, and the guards on
 * narrowing and indexing. A fresh State must read as empty, and buffers must come zeroed without
 * sharing bytes. Values or positions outside a field, table or buffer must raise RunTimeFailure
 * rather than wrap or be read. Every test builds its own objects, so none relies on another having
 * run first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "state/state.h"

namespace vorlip {
namespace {

TEST(StateRecord, StartsAllZeroAndEmpty) {
  State s;
  EXPECT_EQ(s.diskbuf.size(), 0);
  EXPECT_EQ(s.filebuf.size(), 0);
  EXPECT_EQ(s.fileend, 0);
  EXPECT_EQ(s.fpa, 0);
  EXPECT_EQ(s.openflag, 0);
  EXPECT_TRUE(s.filetype.empty());
  for (int t = 0; t < kTrackTableSize; ++t) EXPECT_EQ(s.secpertrk.at(t) + s.trkstartsec.at(t), 0);
  EXPECT_EQ(s.List1.ListCount(), 0);
  EXPECT_EQ(s.List1.ListIndex, -1);
  EXPECT_FALSE(s.imagefile);
}

// Buffers of every way the image memory hands them out (heap, mapped,
// made in one go, sharing huge pages), given back in an order that leaves
// a shared region in use: each comes zero and apart from the others.
TEST(ImageMemory, BuffersComeZeroAndApartWhicheverOrderTheyAreGivenBack) {
  const std::size_t sizes[] = {1000, 200u << 10, 600u << 10, 700u << 10, 1500u << 10, 3u << 20};
  // Later rounds may be handed memory that an earlier one filled, which gives the zero check its
  // force. Rounds 0 and 2 release the even-numbered buffers first, round 1 the odd ones.
  for (int round = 0; round < 3; ++round) {
    std::vector<ByteBuffer> buffers;
    for (std::size_t i = 0; i < std::size(sizes) * 2; ++i) buffers.emplace_back("diskbuf");
    for (std::size_t i = 0; i < buffers.size(); ++i) {
      buffers[i].Replace(sizes[i % std::size(sizes)], i % 2 == 0);
      for (std::uint8_t b : buffers[i].bytes()) ASSERT_EQ(b, 0) << i;
      // The twelve buffers get the values 1 to 12, nonzero and distinct, so an overlap shows up
      // below as another buffer's number.
      std::fill(buffers[i].bytes().begin(), buffers[i].bytes().end(), static_cast<std::uint8_t>(i + 1));
    }
    for (std::size_t i = 0; i < buffers.size(); ++i)
      for (std::uint8_t b : buffers[i].bytes()) ASSERT_EQ(b, i + 1) << i;
    // Every second one given back first, the rest when the vector goes.
    for (std::size_t i = round % 2; i < buffers.size(); i += 2) buffers[i].Replace(0);
  }
}

TEST(CheckedArithmetic, FailsOutsideTheFieldsRange) {
  EXPECT_EQ(Checked16(32767), 32767);
  EXPECT_EQ(Checked16(-32768), -32768);
  EXPECT_THROW(Checked16(32768), RunTimeFailure);
  EXPECT_THROW(Checked16(-32769), RunTimeFailure);
  EXPECT_EQ(Checked32(2147483647LL), 2147483647);
  EXPECT_THROW(Checked32(2147483648LL), RunTimeFailure);
  EXPECT_THROW(Checked32(-2147483649LL), RunTimeFailure);
}

TEST(CheckedAccess, TablesRefuseIndexesOutsideTheirBounds) {
  State s;
  s.trkstartsec.at(80) = 7;
  EXPECT_EQ(s.trkstartsec.at(80), 7);
  EXPECT_THROW(s.trkstartsec.at(81), RunTimeFailure);
  EXPECT_THROW(s.secpertrk.at(-1), RunTimeFailure);
  EXPECT_THROW(s.idamptr.at(31), RunTimeFailure);
  EXPECT_THROW(s.extents.at(21), RunTimeFailure);
}

TEST(CheckedAccess, BuffersTakeOnlyWholePositionsInside) {
  ByteBuffer b("diskbuf");
  b.bytes().assign(4, 9);
  EXPECT_EQ(b.at(3.0), 9);
  EXPECT_THROW(b.at(4), RunTimeFailure);
  EXPECT_THROW(b.at(-1), RunTimeFailure);
  EXPECT_THROW(b.at(1.5), RunTimeFailure);
  // NaN fails every ordered comparison and 1e300 fits no integer type, so both must be turned away
  // before the position is converted.
  EXPECT_THROW(b.at(std::numeric_limits<double>::quiet_NaN()), RunTimeFailure);
  EXPECT_THROW(b.at(1e300), RunTimeFailure);
  // Start and count: 1 + 3 ends exactly at the size of 4, while 2 + 3 would need a fifth byte.
  EXPECT_NO_THROW(b.range(1, 3));
  EXPECT_THROW(b.range(2, 3), RunTimeFailure);
  try {
    b.at(10);
  } catch (const RunTimeFailure& f) {
    EXPECT_STREQ(f.what(), "read past the end of diskbuf at offset 10");
  }
}

}  // namespace
}  // namespace vorlip
