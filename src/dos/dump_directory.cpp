// The directory of a disk that keeps no data marks, found from its contents.
//   - The 48-byte-entry layout: its own recognition (layout48_recognition.cpp).
//   - The 32-byte-entry family: the boot sector (track 0, side 0, sector 0)
//     begins 0x00 0xFE and its byte 2 names the directory track D, with
//     1 <= D < tracks.  Side 0 of track D then holds the allocation sector,
//     the index sector of name hashes and the entry sectors (8 entries of 32
//     bytes each).  It checks out when every entry the listing would show
//     has a printable name and extension (bytes 5-15), at least one entry is
//     in use, and each in-use entry's byte in the index sector (entry sector
//     i, slot k: byte 32 k + i) is set.
// Any other disk has no directory here.
#include "dos/dump_directory.h"

#include "dos/layout48.h"
#include "image/formats.h"
#include "image/image.h"

namespace vorlip {

namespace {

constexpr int kEntrySize = 32;
constexpr int kEntriesPerSector = 8;
constexpr int kInUse = 0x10;
constexpr int kExtension = 0x80;

// The 256 bytes of a sector of side 0, or null when it cannot be read.
const std::uint8_t* Sector(State& s, int track, int number) {
  s.TrkToFind = Checked16(track);
  s.SideToFind = 0;
  s.SecToFind = Checked16(number);
  FindSectorQuietly(s);
  if (!SearchAnswer(s).found) return nullptr;
  return s.diskbuf.range(s.fpa, kSectorSize);
}

bool Printable(int byte) { return byte >= 0x20 && byte <= 0x7E; }

bool Listed(int status) { return status != 0x00 && status != 0x90; }

int Family32Track(State& s) {
  const std::uint8_t* boot = Sector(s, 0, 0);
  if (!boot || boot[0] != 0x00 || boot[1] != 0xFE) return -1;
  const int D = boot[2];
  if (D < 1 || D >= s.tracks) return -1;
  const int sectors = s.secpertrk.at(D);
  const std::uint8_t* index = Sector(s, D, 1);
  if (!index) return -1;
  int inUse = 0;
  for (int i = 0; i + 2 < sectors; ++i) {
    const std::uint8_t* entries = Sector(s, D, 2 + i);
    if (!entries) return -1;
    for (int k = 0; k < kEntriesPerSector; ++k) {
      const std::uint8_t* entry = entries + kEntrySize * k;
      if (!Listed(entry[0])) continue;
      for (int b = 5; b <= 15; ++b)
        if (!Printable(entry[b])) return -1;
      if ((entry[0] & (kInUse | kExtension)) != kInUse) continue;
      ++inUse;
      const int hashAt = kEntrySize * k + i;
      if (hashAt >= kSectorSize || index[hashAt] == 0) return -1;
    }
  }
  return inUse > 0 ? D : -1;
}

}  // namespace

int DumpDirectoryTrack(State& s) {
  try {
    if (RecogniseLayout48(s)) {
      // The directory location recognises it again; until then it is unset.
      s.dir48flag = 0;
      return s.dir48track;
    }
    return Family32Track(s);
  } catch (const RunTimeFailure&) {
    return -1;
  }
}

}  // namespace vorlip
