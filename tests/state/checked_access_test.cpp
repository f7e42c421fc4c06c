/*
 * Pins down the starting values of a fresh State and the limits that its tables, its byte buffers
 * and the checked integer conversions enforce. Values on the edge must pass, and values beyond it
 * must raise RunTimeFailure. Each test builds its own objects, so the order of the tests does not
 * matter.
 */
#include <gtest/gtest.h>

#include <limits>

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
  // -1 means that no row is selected; 0 would already be the first row.
  EXPECT_EQ(s.List1.ListIndex, -1);
  EXPECT_FALSE(s.imagefile);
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
  // NaN compares false with every bound, so it needs a refusal of its own.
  EXPECT_THROW(b.at(std::numeric_limits<double>::quiet_NaN()), RunTimeFailure);
  EXPECT_THROW(b.at(1e300), RunTimeFailure);
  // Offset 1 and length 3 end exactly at the fourth and last byte; from offset 2 the same length
  // would need a fifth.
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
