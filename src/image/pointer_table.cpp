#include "image/image.h"

namespace vorlip {

int ReadPointerTable(const State& s, wide start, FixedTable<int16, kIdamTableSize>& table) {
  for (int j = 0; j < kIdamTableSize; ++j) {
    int value = (s.diskbuf.at(start + 2 * j + 1) & 0x7F) * 256 + s.diskbuf.at(start + 2 * j);
    if (value == 0) return j;
    table.at(j) = static_cast<int16>(value);
  }
  return kIdamTableSize;
}

}  // namespace vorlip
