#pragma once
// Disk images built in code.  A `Disk` holds tracks of recorded sectors;
// ToJv1 / ToJv3 / ToDmk lay it out in a container, byte by byte.  Directory
// helpers write DOS entries and file data into logical sectors (track by
// track, side 0 before side 1, by position within the side).
#include <cstdint>
#include <string>
#include <vector>

namespace vorlip::testing {

using Bytes = std::vector<std::uint8_t>;

struct RecordedSector {
  int track = 0;
  int side = 0;
  int number = 0;          // as recorded in the ID / header entry
  bool dirMark = false;    // JV3 flag 0x20; DMK data mark 0xFA
  bool doubleDensity = true;
  Bytes data = Bytes(256, 0);
  // Damage planted on purpose: DMK CRCs that disagree with their bytes, the
  // JV3 CRC-error flag (0x08).
  bool badIdCrc = false;
  bool badDataCrc = false;
  bool jv3CrcErrorFlag = false;
};

// CRC-16 (polynomial 0x1021, start 0xFFFF) of an address mark's field as a
// disk controller writes it: the three 0xA1 sync bytes on double density,
// then `bytes` (the mark first).  Bit by bit, as the controller does it.
std::uint16_t FieldCrc(bool doubleDensity, const Bytes& bytes);

struct Disk {
  std::vector<RecordedSector> sectors;  // in storage order

  // Sector at logical position L: the L-th sector in storage order.
  RecordedSector& Logical(int L);
  Bytes& Data(int L) { return Logical(L).data; }
};

struct DiskShape {
  int tracks = 40;
  int sides = 1;
  int sectorsPerSide = 10;
  int firstSector = 0;      // recorded number of the first sector of a side
  bool doubleDensity = false;
  int dirTrack = 17;        // sectors of this track (side 0) carry the directory mark
  int dirSectors = -1;      // marked sectors on that side; -1: the whole side
  int dirSides = 1;         // 2: every sector of side 1 of that track is marked too
};

// Every track of the shape, side 0 then side 1, sectors numbered in order.
Disk StandardDisk(const DiskShape& shape);

// JV1: 256-byte sectors in storage order, no header.
Bytes ToJv1(const Disk& disk);

// JV3: 2901 header entries (unused ones 0xFF), then the data from 8704.
Bytes ToJv3(const Disk& disk);

struct DmkOptions {
  int trackLength = 6400;     // 6400 or 3264
  bool realDiskSignature = false;
  int lateDataMark = 0;       // data mark this many bytes after the expected place
  int idJitter = 0;           // shift ID fields of tracks >= 1 by this many bytes
  int unformattedTracks = 0;  // blank records appended after the last track
};

// DMK: 16-byte header, then one record per track and side in storage order
// (track 0 side 0, track 0 side 1, ...).  Pointer tables, ID fields and data
// marks at the distances the density gives, each field followed by its CRC.
Bytes ToDmk(const Disk& disk, const DmkOptions& options = {});

// A 32-byte directory entry.
struct DirEntry {
  std::uint8_t status = 0x10;
  std::string name = "FILE";  // padded to 8 with spaces
  std::string ext = "DAT";    // padded to 3 with spaces
  int records = 0;            // bytes 20-21
  Bytes extentBytes = {0xFF}; // from byte 22 (pairs and marks)
  std::uint8_t endOfFile = 0; // byte 3: bytes used in the last sector, 0 for a full one
};

Bytes EntryBytes(const DirEntry& entry);
void PutEntry(Disk& disk, int logicalSector, int slot, const DirEntry& entry);

// Fills logical sector L with a pattern that names it, so copied data shows
// which sectors it came from.
Bytes SectorPattern(int L);
void FillWithPatterns(Disk& disk);

// Concatenation of the pattern sectors of logical sectors first..last.
Bytes Patterns(int first, int last);

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

}  // namespace vorlip::testing
