// The directory of a disk that keeps no data marks, found from its contents.
//   - The 48-byte-entry layout: its own recognition (layout48_recognition.cpp).
//   - The 32-byte-entry family: the boot sector (track 0, side 0, sector 0)
//     begins 0x00 0xFE and its byte 2 names the directory track D, with
//     1 <= D < tracks.  Side 0 of track D then holds the allocation sector,
//     the index sector of name hashes and the entry sectors (8 entries of 32
//     bytes each).  It checks out when every entry in use (status bit 4 set,
//     bit 7 clear) has a printable name and extension (bytes 5-15), at
//     least one entry is in use, and each in-use entry's byte in the index
//     sector (entry sector i, slot k: byte 32 k + i) is set.  Entries not in
//     use (a killed file, a freed extension record) may hold anything.
//     On a two-sided disk the directory goes on over side 1 of cylinder D
//     when every sector there checks out the same way (an empty sector
//     does; an index byte is looked at only for i < 32, the entries the
//     index can name).
// Any other disk has no directory here.
#include "dos/dump_directory.h"

#include "dos/layout48.h"
#include "image/formats.h"
#include "image/image.h"

namespace vorlip {

namespace {

constexpr int kEntrySize = 32;
constexpr int kEntriesPerSector = 8;
constexpr int kIndexedSectors = 32;
constexpr int kInUse = 0x10;
constexpr int kExtension = 0x80;

// The 256 bytes of a sector, or null when it cannot be read.
const std::uint8_t* Sector(State& s, int track, int side, int number) {
  s.TrkToFind = Checked16(track);
  s.SideToFind = Checked16(side);
  s.SecToFind = Checked16(number);
  FindSectorQuietly(s);
  if (!SearchAnswer(s).found) return nullptr;
  return s.diskbuf.range(s.fpa, kSectorSize);
}

bool Printable(int byte) { return byte >= 0x20 && byte <= 0x7E; }

// How many entries of entry sector i (0: the directory's third sector) are
// in use, or -1 when one of them does not check out.
int InUseEntries(const std::uint8_t* entries, const std::uint8_t* index, int i) {
  int inUse = 0;
  for (int k = 0; k < kEntriesPerSector; ++k) {
    const std::uint8_t* entry = entries + kEntrySize * k;
    if ((entry[0] & (kInUse | kExtension)) != kInUse) continue;
    for (int b = 5; b <= 15; ++b)
      if (!Printable(entry[b])) return -1;
    ++inUse;
    if (i < kIndexedSectors && index[kEntrySize * k + i] == 0) return -1;
  }
  return inUse;
}

DumpDirectory Family32(State& s) {
  const std::uint8_t* boot = Sector(s, 0, 0, 0);
  if (!boot || boot[0] != 0x00 || boot[1] != 0xFE) return {};
  const int D = boot[2];
  if (D < 1 || D >= s.tracks) return {};
  const int sectors = s.secpertrk.at(D);
  const std::uint8_t* index = Sector(s, D, 0, 1);
  if (!index) return {};
  int inUse = 0;
  for (int i = 0; i + 2 < sectors; ++i) {
    const std::uint8_t* entries = Sector(s, D, 0, 2 + i);
    const int used = entries ? InUseEntries(entries, index, i) : -1;
    if (used < 0) return {};
    inUse += used;
  }
  if (inUse == 0) return {};
  if (s.sides < 2) return {D, 1};
  for (int j = 0; j < sectors; ++j) {
    const std::uint8_t* entries = Sector(s, D, 1, j);
    if (!entries || InUseEntries(entries, index, sectors - 2 + j) < 0) return {D, 1};
  }
  return {D, 2};
}

}  // namespace

DumpDirectory FindDumpDirectory(State& s) {
  try {
    if (RecogniseLayout48(s)) {
      // The directory location recognises it again; until then it is unset.
      s.dir48flag = 0;
      return {s.dir48track, 1};
    }
    return Family32(s);
  } catch (const RunTimeFailure&) {
    return {};
  }
}

}  // namespace vorlip
