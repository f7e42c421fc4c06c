#pragma once
// CP/M disks: a family of directories of its own, on sectors of 128 to 1024
// bytes, read through the sector map (image/sector_map.h) and nothing of
// any container.
//
// The directory lies in the first blocks of the data area, after the
// reserved (system) tracks.  Each entry is 32 bytes: byte 0 the user (0-15
// a file, 0xE5 free, 0x20 a disk label, 0x21 date stamps), 1-8 the name and
// 9-11 the type (7 bits; the high bits of 9, 10, 11 are read-only, system,
// archive), 12 EX, 13 S1, 14 S2 (extent = EX + 32 x S2), 15 RC (records of
// 128 bytes in this extent), 16-31 the blocks (16 one-byte numbers on a disk
// of at most 256 blocks, else 8 two-byte ones).  A file is the union of the
// entries of one user and name in extent order; its records are
// extent x 128 + RC of its last entry.
//
// Tracks run cylinder 0 side 0, cylinder 0 side 1, cylinder 1 side 0 ...;
// within a track the sectors of the data area are taken through the skew
// table (logical sector i is physical sector table[i], counted from the
// side's first ID).  Not read: the date stamps' times, passwords, and the
// BASIC of this family's dialect (such files are binary here).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/entry_class.h"
#include "image/sector_map.h"

namespace vorlip {

inline constexpr int kCpmRecord = 128;
inline constexpr int kCpmEntrySize = 32;
inline constexpr int kCpmFreeUser = 0xE5;
inline constexpr int kCpmLabel = 0x20;
inline constexpr int kCpmDateStamps = 0x21;
inline constexpr int kCpmUsers = 16;

// A parameter set.  Tracks are one-sided tracks of the data geometry.
struct CpmParameters {
  int sectorSize = 512;
  int sectorsPerTrack = 10;
  int sides = 2;
  int firstId = 0;       // the ID of side 0's first sector
  int firstIdSide1 = 0;  // the ID of side 1's first sector
  int blockSize = 2048;
  int dirEntries = 64;
  int reservedTracks = 0;
  bool twoByteBlocks = false;
  int skew = 1;          // 1: none
  int cylinders = 80;    // as formatted (an image may hold fewer)
  int blocksGiven = 0;   // DSM + 1 as a parameter block gives it; 0: from the geometry

  int RecordsPerTrack() const { return sectorsPerTrack * (sectorSize / kCpmRecord); }
  int RecordsPerBlock() const { return blockSize / kCpmRecord; }
  // The blocks of the data area as formatted (DSM + 1).
  int Blocks() const;
  // EXM: logical extents of 16 KiB in an entry, minus one.
  int ExtentMask() const { return blockSize / (twoByteBlocks ? 2048 : 1024) - 1; }
  int DirectoryBlocks() const { return (dirEntries * kCpmEntrySize + blockSize - 1) / blockSize; }
  // "512 × 10 × 2, 2 KiB blocks, 192 entries, 4 system tracks" (UTF-8).
  std::string ShapeName() const;
  // The JSON object of the set, without a line end.
  std::string Json() const;
};

// A set by its shape, in the order the table of shapes gives them.
CpmParameters CpmShape(int sectorSize, int sectors, int sides, int firstId, int firstIdSide1, int blockSize,
                       int entries, int reservedTracks, bool twoByteBlocks, int skew, int cylinders);

// The parameter sets this program knows, each recognised by its geometry
// and then by its directory (cpm_shapes.cpp), in the order they are tried.
const std::vector<CpmParameters>& CpmShapes();

// A listed record: a file (its entries of one user and name), or an entry
// of another class (free with a name, label, date stamps).
struct CpmRecord {
  EntryClass kind = EntryClass::File;
  int user = 0;                  // byte 0 (0-15 for a file)
  std::string name;              // the 8 name bytes, 7-bit, as stored
  std::string type;              // the 3 type bytes, 7-bit
  std::vector<int> entries;      // directory entries, in extent order
  int records = 0;               // 128-byte records
  bool readOnly = false, system = false, archived = false;
  int firstEntry = 0;            // the directory entry listed for it
  long long Size() const { return static_cast<long long>(records) * kCpmRecord; }
  // "NAME.EXT", blanks dropped (NAME alone for a blank type).
  std::string FileName() const;
  // The list text: name, a blank, type; "U:" before it for a user other than 0.
  std::string ListText() const;
};

class CpmDisk {
 public:
  CpmDisk(std::shared_ptr<const SectorMap> map, const CpmParameters& p);

  const SectorMap& Map() const { return *map_; }
  std::shared_ptr<const SectorMap> SharedMap() const { return map_; }
  const CpmParameters& Parameters() const { return p_; }

  // Record `n` (0-based, of 128 bytes) of the data area: its bytes, and the
  // sector that holds it (null when the image does not hold that sector or
  // holds it at another size).
  const std::uint8_t* Record(wide n, const PhysicalSector** sector = nullptr) const;
  // Where record `n` lies.
  struct Place {
    int cylinder = 0, head = 0, id = 0;
  };
  Place PlaceOfRecord(wide n) const;

  // The directory's entries (dirEntries x 32 bytes; the bytes of an entry
  // whose sector is missing are 0xE5, and `directoryMissing` counts them).
  const std::vector<std::uint8_t>& Directory() const { return directory_; }
  int DirectoryMissing() const { return directoryMissing_; }

  std::vector<CpmRecord> records;  // in directory order of their first entry

  // Looks up once where every sector of the data area lies, so that Record
  // answers without a search (for the set taken).
  void IndexSectors();

  // The blocks of a file's entry, in order (0: none).
  struct EntryBlocks {
    std::array<int, 16> numbers{};
    int count = 0;
  };
  EntryBlocks Blocks(int entry) const;
  // Each record of the file, in order: its data-area record number, or -1
  // for a record of an entry whose block is 0; only the first `limit` when
  // that is not negative.
  void VisitRecords(const CpmRecord& r, const std::function<void(wide)>& visit, wide limit = -1) const;
  // The same records as runs within one block: `count` records from
  // `first` on (first -1: that many of a block 0).
  void VisitRuns(const CpmRecord& r, const std::function<void(wide first, int count)>& visit, wide limit = -1) const;

 private:
  std::shared_ptr<const SectorMap> map_;
  CpmParameters p_;
  std::vector<int> skew_;
  std::vector<std::uint8_t> directory_;
  int directoryMissing_ = 0;
  std::vector<const PhysicalSector*> index_;  // by logical sector of the data area (IndexSectors)
  const PhysicalSector* SectorOf(wide logical) const;
};

// The CP/M reading of a disk whose sectors `map` holds: the parameter set
// its directory checks out under (a parameter block in the system tracks
// first, then the known shapes), its records listed.  Null when none does.
std::shared_ptr<const CpmDisk> RecogniseCpm(std::shared_ptr<const SectorMap> map);

// The parameter sets that parameter blocks in the system tracks of `map`
// describe (each with the skews tried).
std::vector<CpmParameters> ParameterBlockSets(const SectorMap& map);

// Reads the directory under `p`: its records when every entry is plausible
// and at least one is a file (the test the recognition applies), else empty.
std::optional<std::vector<CpmRecord>> ReadCpmDirectory(const CpmDisk& disk);

}  // namespace vorlip
