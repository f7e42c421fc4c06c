#pragma once
// The bit cells of one side of one track, and their decoding into the
// bytes and ID-mark pointers of a DMK track record (hfe_tracks.cpp).
#include <cstdint>
#include <vector>

#include "state/checked.h"

namespace vorlip {

// Cell i is bit i % 8 of bits[i / 8] (the first cell in time is bit 0); a
// set cell is a flux transition.  Weak cells have the same layout.
struct TrackCells {
  std::vector<std::uint8_t> bits;
  std::vector<std::uint8_t> weak;  // empty: no weak cells
  long long count = 0;

  bool Cell(long long i) const { return (bits[static_cast<std::size_t>(i >> 3)] >> (i & 7)) & 1; }
  bool AnyWeak(long long from, long long to) const;  // cells from .. to-1
};

// An address mark found in the cells: where its mark byte begins, its
// encoding, and for FM how many cells of the file make one FM cell.
struct TrackMark {
  long long cell = 0;
  bool mfm = false;
  int fmWidth = 1;
  int byte = 0;
};

// The ID and data address marks of a track in time order: MFM marks after
// three syncs (0x4489), FM marks by their clock pattern with each FM cell
// one cell or two (combined); FM marks whose cells fall where doubled FM
// has none, or inside an MFM sector, are false and left out.
// With `until`, the search ends at the first mark it holds for.
std::vector<TrackMark> FindMarks(const TrackCells& cells, bool (*until)(const TrackMark&) = nullptr);

// A DMK track record's contents after its pointer table.
struct DmkTrack {
  ImageBytes bytes;  // a resize leaves them as they are: every byte is written before it is read
  // Offsets in `bytes` of the ID marks, and their density.
  struct Id {
    int offset = 0;
    bool doubleDensity = false;
  };
  std::vector<Id> ids;
  std::vector<int> weak;  // offsets in `bytes` decoded from weak cells, ascending
  int used = 0;           // bytes up to the end of the last field's CRC
};

// Decodes the cells into bytes, each byte aligned on the syncs of the last
// mark before it.  With `doubleRate` the bytes are those of a double-density
// track (16 cells each): an FM byte of two-cell FM cells is written twice,
// as DMK files keep single density on such tracks; else one byte for each
// FM byte.  At most `longest` bytes.  `out` may be a track decoded before,
// whose buffers are used again.
void DecodeTrack(const TrackCells& cells, const std::vector<TrackMark>& marks, bool doubleRate, int longest, DmkTrack& out);

}  // namespace vorlip
