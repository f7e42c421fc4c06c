#pragma once
// Disks of the 48-byte-entry layout built in code: one side (or two, for the
// near miss), 18 sectors a track numbered from `firstSector` and stored
// interleaved, the boot sector on track 0, and on the directory track the
// allocation sector, the index sector and sixteen entry sectors of five
// entries.  Every other sector holds the pattern that names its position
// p = 18 * track + (number - firstSector), so copied data shows where it
// came from (Patterns(first, last) of image_builders.h).
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/image_builders.h"

namespace vorlip::testing {

struct Layout48Shape {
  int tracks = 40;
  int sides = 1;
  int firstSector = 1;
  int dirTrack = 17;
  bool markEverySector = true;  // every sector carries the directory mark, as on the disks seen
};

// An entry as the builder writes it.
struct Entry48 {
  std::uint8_t status = 0x10;  // bit 4 in use
  std::string name = "FILE";   // padded to 8 with spaces
  std::string ext = "DAT";     // padded to 3 with spaces
  int fullSectors = 0;         // bytes 20-21
  int endOfFile = 0;           // byte 3
  Bytes extentBytes;           // pairs from byte 22; 0xFF follows when fewer than 13
};

// One extent pair: `granules` granules from granule `granule` of `track`.
inline Bytes Run48(int track, int granule, int granules) {
  return {static_cast<std::uint8_t>(track), static_cast<std::uint8_t>((granule << 5) | granules)};
}
Bytes Runs48(const std::vector<Bytes>& runs);

inline constexpr const char* kLayout48Signature = "DIRECTORY SECTOR";  // bytes 240-255

class Layout48Disk {
 public:
  explicit Layout48Disk(Layout48Shape shape = {});

  // Puts `e` in directory slot `slot` (0-79: entry sector slot / 5, entry
  // slot % 5) with its name hash in the index sector when it is in use (0
  // otherwise), and marks its granules in the allocation sector.
  Layout48Disk& Entry(int slot, const Entry48& e);
  // A deleted entry: in place, bit 4 of its status clear, index byte 0.
  Layout48Disk& Deleted(int slot, Entry48 e);
  Layout48Disk& IndexByte(int slot, int value);

  // The data of side-0 sector `number` of `track`.
  Bytes& Sector(int track, int number);
  Bytes& Boot() { return Sector(0, shape_.firstSector); }
  Bytes& Allocation() { return Sector(shape_.dirTrack, shape_.firstSector); }
  Bytes& Index() { return Sector(shape_.dirTrack, shape_.firstSector + 1); }
  Bytes& EntrySector(int j) { return Sector(shape_.dirTrack, shape_.firstSector + 2 + j); }
  // Takes a side-0 sector off the disk.
  Layout48Disk& Remove(int track, int number);

  // The logical number the listing gives entry sector j (its item data).
  int EntrySectorNumber(int j) const { return shape_.dirTrack * 18 * shape_.sides + 2 + j; }

  const Layout48Shape& shape() const { return shape_; }
  Disk& disk() { return disk_; }
  Bytes Jv3() const { return ToJv3(disk_); }
  Bytes Dmk() const { return ToDmk(disk_); }

 private:
  RecordedSector* Find(int track, int side, int number);

  Layout48Shape shape_;
  Disk disk_;
};

// A well-formed disk with files of every kind the tests copy:
//   slot 0  PROG/CMD   5 full sectors, end-of-file byte 0: positions 36-40
//   slot 1  TEXT/TXT   2 full sectors and 17 bytes: 3 whole sectors, 54-56
//   slot 2  CROSS/DAT  an extent over a track boundary: 105-110 (track 5 into 6)
//   slot 3  MANY/DAT   thirteen extents of one granule, tracks 20-32 granule 0
//   slot 5  SYSTEM/SYS system, protection 5: 1 full sector, 72
//   slot 6  GONE/DAT   deleted, its extent over PROG/CMD's granules
//   slot 7  HIDDEN/DAT invisible: 1 full sector, 75
Layout48Disk SampleLayout48Disk(const Layout48Shape& shape = {});

}  // namespace vorlip::testing
