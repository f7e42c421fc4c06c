#include "image/image.h"

namespace vorlip {

int ReadPointerTable(const State& s, wide start, FixedTable<int16, kIdamTableSize>& table) {
  // The locator reads a record's table for every sector: when the whole
  // table lies inside diskbuf its bytes are read directly, else entry by
  // entry with checked reads, which fail where the table leaves diskbuf.
  if (start >= 0 && start <= s.diskbuf.size() - 2 * kIdamTableSize) {
    const std::uint8_t* bytes = s.diskbuf.range(start, 2 * kIdamTableSize);
    int16* entries = &table.at(0);
    for (int j = 0; j < kIdamTableSize; ++j) {
      int value = (bytes[2 * j + 1] & 0x7F) * 256 + bytes[2 * j];
      if (value == 0) return j;
      entries[j] = static_cast<int16>(value);
    }
    return kIdamTableSize;
  }
  for (int j = 0; j < kIdamTableSize; ++j) {
    int value = (s.diskbuf.at(start + 2 * j + 1) & 0x7F) * 256 + s.diskbuf.at(start + 2 * j);
    if (value == 0) return j;
    table.at(j) = static_cast<int16>(value);
  }
  return kIdamTableSize;
}

}  // namespace vorlip
