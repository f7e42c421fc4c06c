// The size of a disk's sectors as its container records it, read apart
// from the standard reading's geometry (which takes every sector as 256 bytes):
//   - IMD: each decoded sector's size.
//   - DMK: the size code (byte 4 after the FE mark; byte 8 where the ID's
//     bytes are written twice) of every ID the pointer tables of the track
//     records lead to: 128 << (code & 3).
//   - JV3: bits 0-1 of each header entry's flags: 0 256, 1 128, 2 1024,
//     3 512 bytes, up to the first entry whose track byte is FF.
//   - JV1 and headerless dumps: 256 bytes.
#include "image/disk_shape.h"

#include <set>

#include "image/formats.h"
#include "image/imd.h"

namespace vorlip {

namespace {

constexpr int kPointers = 64;
constexpr int kPointerOffsetBits = 0x3FFF;
constexpr int kIdMark = 0xFE;
constexpr int kJv3Entries = 2901;
constexpr int kJv3SizeBits = 0x03;
constexpr int kJv3Sizes[] = {256, 128, 1024, 512};

void DmkSizes(const State& s, std::set<int>& sizes) {
  const wide length = s.trkindex;
  if (length <= 2 * kPointers) return;
  for (wide record = kDmkHeaderSize; record + length <= s.fileend; record += length)
    for (int k = 0; k < kPointers; ++k) {
      const int pointer = (s.diskbuf.at(record + 2 * k) | s.diskbuf.at(record + 2 * k + 1) << 8) & kPointerOffsetBits;
      if (pointer == 0) break;
      const wide id = record + pointer;
      if (pointer + 9 >= length || s.diskbuf.at(id) != kIdMark) continue;
      const bool doubled = s.diskbuf.at(id + 1) == kIdMark;
      sizes.insert(128 << (s.diskbuf.at(id + (doubled ? 8 : 4)) & 3));
    }
}

void Jv3Sizes(const State& s, std::set<int>& sizes) {
  for (int k = 0; k < kJv3Entries && 3 * k + 2 < s.fileend; ++k) {
    if (s.diskbuf.at(3 * k) == 0xFF) break;
    sizes.insert(kJv3Sizes[s.diskbuf.at(3 * k + 2) & kJv3SizeBits]);
  }
}

}  // namespace

RecognisedDisk DescribeDisk(const State& s) {
  RecognisedDisk d;
  d.type = s.filetype;
  d.tracks = s.tracks;
  d.sides = s.sides;
  std::set<int> sizes;
  try {
    if (s.extra.imd) {
      for (const ImdTrack& t : s.extra.imd->tracks)
        for (const ImdSector& sector : t.sectors) sizes.insert(sector.size);
    } else if (s.dmkflag != 0) {
      DmkSizes(s, sizes);
    } else if (s.filetype == "JV3") {
      Jv3Sizes(s, sizes);
    } else if (!s.filetype.empty()) {
      sizes.insert(kSectorSize);
    }
  } catch (const RunTimeFailure&) {
    sizes.clear();
  }
  d.sectorSize = sizes.empty() ? 0 : sizes.size() == 1 ? *sizes.begin() : -1;
  return d;
}

}  // namespace vorlip
