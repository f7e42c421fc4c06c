#pragma once
// A whole DOS disk built in code: every sector filled with the pattern that
// names its logical position, the directory on track 17 (side 0; marked for
// JV3 and DMK, at the fixed place for JV1) with zeroed entry sectors, and
// helpers that put entries, extension entries and the Newdos/80 marker where
// the DOS keeps them.  Header only, so every test folder can use it.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testkit/image_builders.h"

namespace vorlip::testing {

enum class Layout { JV1, JV3, DMK };

inline const char* LayoutName(Layout l) {
  switch (l) {
    case Layout::JV1: return "JV1";
    case Layout::JV3: return "JV3";
    case Layout::DMK: return "DMK";
  }
  return "?";
}

// How a parameterised test names its Layout parameter.
inline void PrintTo(Layout l, std::ostream* os) { *os << LayoutName(l); }

// One extent pair (T, X): granule `granule` of track (or allocation unit) T,
// `granules` granules long.
inline Bytes Pair(int track, int granule, int granules) {
  return {static_cast<std::uint8_t>(track), static_cast<std::uint8_t>((granule << 5) | (granules - 1))};
}

// Extent bytes from pairs, ended by 0xFF.
inline Bytes Extents(std::vector<Bytes> pairs, std::uint8_t mark = 0xFF) {
  Bytes out;
  for (const auto& p : pairs) out.insert(out.end(), p.begin(), p.end());
  out.push_back(mark);
  return out;
}

// Extent bytes from pairs, ended by the link to an extension entry in entry
// sector `entrySector` (0 = the directory's third sector), slot `slot`.
inline Bytes ExtentsThenLink(std::vector<Bytes> pairs, int entrySector, int slot) {
  Bytes out = Extents(std::move(pairs), 0xFE);
  out.push_back(static_cast<std::uint8_t>((slot << 5) | (entrySector & 0x1F)));
  return out;
}

class DosDisk {
 public:
  // JV3 or DMK disk of `shape`; the directory's sectors are those of track
  // shape.dirTrack, side 0 (and side 1 for dirSides 2), that the shape marks.
  explicit DosDisk(DiskShape shape) : shape_(shape), disk_(StandardDisk(shape)) {
    FillWithPatterns(disk_);
    for (int k = 2; k < DirSectors(); ++k) disk_.Data(DirStart() + k) = Bytes(256, 0);
  }

  // JV1 disk: 10 sectors a track, the directory fixed at logical 170-179.
  static DosDisk Jv1(int tracks = 40) {
    DosDisk d({.tracks = tracks, .sides = 1, .sectorsPerSide = 10, .dirTrack = 17});
    for (RecordedSector& s : d.disk_.sectors) s.dirMark = false;
    d.disk_.Data(0)[0] = 0x00;
    d.disk_.Data(0)[1] = 0xFE;
    d.disk_.Data(0)[2] = 0x11;
    return d;
  }

  const DiskShape& shape() const { return shape_; }
  Disk& disk() { return disk_; }

  // Logical number of the first side-0 sector of track t.
  int TrackStart(int t) const { return t * shape_.sides * shape_.sectorsPerSide; }
  // Logical (0-based) number of the directory's first sector.
  int DirStart() const { return TrackStart(shape_.dirTrack); }
  // Logical number of entry sector i (0 = the directory's third sector).
  int EntrySector(int i) const { return DirStart() + 2 + i; }
  // The directory's marked sectors (on side 1 they follow those of side 0).
  int DirSectors() const {
    if (shape_.dirSides == 2 && shape_.sides == 2) return 2 * shape_.sectorsPerSide;
    return shape_.dirSectors < 0 ? shape_.sectorsPerSide : shape_.dirSectors;
  }

  DosDisk& Entry(int entrySector, int slot, const DirEntry& e) {
    PutEntry(disk_, EntrySector(entrySector), slot, e);
    return *this;
  }

  // An extension entry: only its bytes from 22 on are read.
  DosDisk& Extension(int entrySector, int slot, const Bytes& extentBytes) {
    return Entry(entrySector, slot, {.status = 0x10, .name = "EXTENT", .ext = "", .extentBytes = extentBytes});
  }

  // The Newdos/80 marker in the third sector of `track`, side 0; byte 5 of
  // that sector gives the lump size in units of 5 sectors.
  DosDisk& NewdosMarker(int track, int lumpFactor) {
    Bytes& d = disk_.Data(TrackStart(track) + 2);
    d[239] = 0xA5;
    d[5] = static_cast<std::uint8_t>(lumpFactor);
    return *this;
  }

  // What a disk keeps beside its marks, for a reader that has none (a
  // headerless dump): the boot sector begins 0x00 0xFE and names the
  // directory track, and the index sector holds a non-zero byte for each
  // in-use entry (entry sector i, slot k: byte 32 k + i; for i < 32, the
  // entries the index can name).  Call it once the entries are in place.
  DosDisk& BootSectorAndIndex() {
    Bytes& boot = disk_.Data(0);
    boot[0] = 0x00;
    boot[1] = 0xFE;
    boot[2] = static_cast<std::uint8_t>(shape_.dirTrack);
    Bytes& index = disk_.Data(DirStart() + 1);
    std::fill(index.begin(), index.end(), 0);
    const int sectors = DirSectors() > shape_.sectorsPerSide ? DirSectors() : shape_.sectorsPerSide;
    for (int i = 0; i + 2 < sectors && i < 32; ++i) {
      const Bytes& entries = disk_.Data(EntrySector(i));
      for (int k = 0; k < 8; ++k) {
        const std::uint8_t status = entries[static_cast<std::size_t>(32 * k)];
        if ((status & 0x90) != 0x10) continue;
        std::uint8_t hash = 0;
        for (int b = 5; b < 16; ++b) hash = static_cast<std::uint8_t>((hash << 1 | hash >> 7) ^ entries[static_cast<std::size_t>(32 * k + b)]);
        index[static_cast<std::size_t>(32 * k + i)] = hash ? hash : 1;
      }
    }
    return *this;
  }

  Bytes Image(Layout l, const DmkOptions& dmk = {}) const {
    switch (l) {
      case Layout::JV1: return ToJv1(disk_);
      case Layout::JV3: return ToJv3(disk_);
      case Layout::DMK: return ToDmk(disk_, dmk);
    }
    throw std::invalid_argument("layout");
  }

  // The bytes of logical sector L as the image holds them.
  const Bytes& Data(int L) { return disk_.Data(L); }

 private:
  DiskShape shape_;
  Disk disk_;
};

}  // namespace vorlip::testing
