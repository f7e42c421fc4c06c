/*
 * Builds a disk in memory whose directory track holds 48-byte entries, to be edited slot by slot
 * and then written out as an image. The constructor records every sector with its pattern, then
 * overwrites the boot, allocation, index and entry sectors, so the shape must contain them. Entry
 * keeps three places in step: the entry sector, the index byte and the allocation bits. It needs
 * the directory sectors in place, so sectors there are removed only after the entries are written.
 */
#include "testkit/layout48_disk.h"

#include <stdexcept>

namespace vorlip::testing {

namespace {

constexpr int kPerTrack = 18;

// Storage order of a track's sectors: every second one, then the others.
int Interleaved(int k) { return (2 * k) % kPerTrack + (2 * k >= kPerTrack ? 1 : 0); }

// Takes bytes 5-15, the name and extension, XORing each in and rotating the 8-bit value left by
// one. A result of 0 becomes 1, because an index byte of 0 means a slot not in use.
int NameHash(const Bytes& entry) {
  int h = 0;
  for (int i = 5; i <= 15; ++i) {
    h ^= entry[static_cast<std::size_t>(i)];
    h = ((h << 1) | (h >> 7)) & 0xFF;
  }
  return h == 0 ? 1 : h;
}

Bytes EntryBytes48(const Entry48& e) {
  Bytes b(48, 0);
  b[0] = e.status;
  b[1] = 3;   // March
  b[2] = 84;  // 1984
  b[3] = static_cast<std::uint8_t>(e.endOfFile);
  const std::string name = (e.name + "        ").substr(0, 8), ext = (e.ext + "   ").substr(0, 3);
  for (int i = 0; i < 8; ++i)
    b[static_cast<std::size_t>(5 + i)] = static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 3; ++i)
    b[static_cast<std::size_t>(13 + i)] = static_cast<std::uint8_t>(ext[static_cast<std::size_t>(i)]);
  b[16] = 0x42;  // password hashes, not read
  b[18] = 0x96;
  b[20] = static_cast<std::uint8_t>(e.fullSectors & 0xFF);
  b[21] = static_cast<std::uint8_t>(e.fullSectors >> 8);
  // Bytes 22-47 have room for thirteen pairs; a shorter list is filled up with 0xFF, which also
  // ends the loop in Entry.
  if (e.extentBytes.size() > 26) throw std::invalid_argument("more than thirteen extents");
  for (std::size_t i = 0; i < 26; ++i) b[22 + i] = i < e.extentBytes.size() ? e.extentBytes[i] : 0xFF;
  return b;
}

}  // namespace

Bytes Runs48(const std::vector<Bytes>& runs) {
  Bytes out;
  for (const Bytes& r : runs) out.insert(out.end(), r.begin(), r.end());
  return out;
}

Layout48Disk::Layout48Disk(Layout48Shape shape) : shape_(shape) {
  for (int t = 0; t < shape.tracks; ++t)
    for (int side = 0; side < shape.sides; ++side)
      for (int k = 0; k < kPerTrack; ++k) {
        RecordedSector s;
        s.track = t;
        s.side = side;
        const int position = Interleaved(k);
        s.number = shape.firstSector + position;
        s.doubleDensity = true;
        // Marking every sector still leaves out the boot sector; otherwise only the directory
        // track is marked.
        s.dirMark = shape.markEverySector ? !(t == 0 && side == 0 && position == 0) : t == shape.dirTrack;
        s.data = SectorPattern(side * 10000 + t * kPerTrack + position);
        disk_.sectors.push_back(s);
      }
  Boot()[0] = 0xFE;
  Boot()[1] = static_cast<std::uint8_t>(shape.dirTrack);
  Allocation().assign(256, 0);
  // One byte a track, one bit a granule: all six are taken.
  Allocation()[static_cast<std::size_t>(shape.dirTrack)] = 0x3F;
  const std::string label = "TESTDISK01/02/84";
  for (std::size_t i = 0; i < label.size(); ++i) Allocation()[0xD0 + i] = static_cast<std::uint8_t>(label[i]);
  Index().assign(256, 0);
  const std::string signature = kLayout48Signature;
  for (int j = 0; j < 16; ++j) {
    // Five entries of 48 bytes fill bytes 0-239, so the signature from 240 on survives what Entry
    // writes.
    Bytes& d = EntrySector(j);
    d.assign(256, 0);
    for (std::size_t i = 0; i < 16; ++i) d[240 + i] = static_cast<std::uint8_t>(signature[i]);
  }
}

RecordedSector* Layout48Disk::Find(int track, int side, int number) {
  for (RecordedSector& s : disk_.sectors)
    if (s.track == track && s.side == side && s.number == number) return &s;
  return nullptr;
}

Bytes& Layout48Disk::Sector(int track, int number) {
  RecordedSector* s = Find(track, 0, number);
  if (!s) throw std::out_of_range("no such sector");
  return s->data;
}

Layout48Disk& Layout48Disk::Remove(int track, int number) {
  RecordedSector* s = Find(track, 0, number);
  if (!s) throw std::out_of_range("no such sector");
  // Later sectors move down, so references to their data taken earlier no longer hold.
  disk_.sectors.erase(disk_.sectors.begin() + (s - disk_.sectors.data()));
  return *this;
}

Layout48Disk& Layout48Disk::Entry(int slot, const Entry48& e) {
  const Bytes b = EntryBytes48(e);
  Bytes& sector = EntrySector(slot / 5);
  for (std::size_t i = 0; i < 48; ++i) sector[static_cast<std::size_t>(48 * (slot % 5)) + i] = b[i];
  const bool inUse = (e.status & 0x10) != 0;
  IndexByte(slot, inUse ? NameHash(b) : 0);
  if (!inUse) return *this;
  // Track 5 with 0xA2 means granule 5, count 2: granules 35 and 36 of the disk, so bit 5 of track
  // 5 and bit 0 of track 6. Granules past the last track are skipped. Bits are only ever set, so
  // rewriting a slot leaves its former granules marked.
  for (std::size_t i = 0; i + 1 < e.extentBytes.size(); i += 2) {
    const int track = e.extentBytes[i], x = e.extentBytes[i + 1];
    if (track == 0xFF) break;
    for (int g = 0; g < (x & 0x1F); ++g) {
      const int granule = 6 * track + (x >> 5) + g;
      if (granule / 6 < shape_.tracks)
        Allocation()[static_cast<std::size_t>(granule / 6)] |= static_cast<std::uint8_t>(1 << (granule % 6));
    }
  }
  return *this;
}

Layout48Disk& Layout48Disk::Deleted(int slot, Entry48 e) {
  e.status = static_cast<std::uint8_t>(e.status & ~0x10);
  return Entry(slot, e);
}

// Entry sets this byte too, so a deliberately wrong value has to be written after it.
Layout48Disk& Layout48Disk::IndexByte(int slot, int value) {
  Index()[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(value);
  return *this;
}

Layout48Disk SampleLayout48Disk(const Layout48Shape& shape) {
  Layout48Disk d(shape);
  d.Entry(0, {.name = "PROG", .ext = "CMD", .fullSectors = 5, .extentBytes = Run48(2, 0, 2)});
  d.Entry(1, {.name = "TEXT", .ext = "TXT", .fullSectors = 2, .endOfFile = 17, .extentBytes = Run48(3, 0, 1)});
  d.Entry(2, {.name = "CROSS", .ext = "DAT", .fullSectors = 6, .extentBytes = Run48(5, 5, 2)});
  // Thirteen granules of three sectors are 39 sectors: 38 full ones and one holding 100 bytes.
  std::vector<Bytes> thirteen;
  for (int i = 0; i < 13; ++i) thirteen.push_back(Run48(20 + i, 0, 1));
  d.Entry(3, {.name = "MANY", .ext = "DAT", .fullSectors = 38, .endOfFile = 100, .extentBytes = Runs48(thirteen)});
  d.Entry(5, {.status = 0x55, .name = "SYSTEM", .ext = "SYS", .fullSectors = 1, .extentBytes = Run48(4, 0, 1)});
  d.Deleted(6, {.name = "GONE", .ext = "DAT", .fullSectors = 6, .extentBytes = Run48(2, 0, 2)});
  d.Entry(7, {.status = 0x18, .name = "HIDDEN", .ext = "DAT", .fullSectors = 1, .extentBytes = Run48(4, 1, 1)});
  return d;
}

}  // namespace vorlip::testing
