// Entries of the 48-byte-entry layout: byte 0 status, 3 end-of-file byte,
// 5-12 name, 13-15 extension, 20-21 full sectors (little-endian), 22-47
// thirteen extent pairs (track, granule byte), ended early by a track byte
// of 0xFF.
#include "dos/layout48.h"

namespace vorlip {

Layout48Entry DecodeLayout48Entry(const std::uint8_t* entry) {
  Layout48Entry e;
  e.status = entry[0];
  e.endOfFile = entry[3];
  e.text.assign(reinterpret_cast<const char*>(entry + 5), 8);
  e.text += ' ';
  e.text.append(reinterpret_cast<const char*>(entry + 13), 3);
  e.fullSectors = entry[20] + 256 * entry[21];
  for (int i = 0; i < kLayout48MaxExtents; ++i) {
    const int track = entry[22 + 2 * i];
    const int x = entry[23 + 2 * i];
    if (track == 0xFF) break;
    e.extents.push_back({track, (x & 0xE0) >> 5, x & 0x1F});
  }
  return e;
}

int Layout48NameHash(const std::uint8_t* entry) {
  int h = 0;
  for (int i = 5; i <= 15; ++i) {
    h ^= entry[i];
    h = ((h << 1) | (h >> 7)) & 0xFF;
  }
  return h == 0 ? 1 : h;
}

}  // namespace vorlip
