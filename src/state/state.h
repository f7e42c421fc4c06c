#pragma once
// The state record: everything known about the open image, under the names
// the procedures share.  All zero and empty at start.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "state/checked.h"
#include "state/sorted_list.h"

namespace vorlip {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;

class Jv3Index;  // image/jv3.h
class ImdImage;  // image/imd.h
class SectorMap;  // image/sector_map.h
class CpmDisk;    // dos/cpm/cpm.h

inline constexpr int kTrackTableSize = 81;   // tracks 0 to 80
inline constexpr int kIdamTableSize = 31;    // entries 0 to 30
inline constexpr int kExtentTableSize = 21;  // slots 0 to 20

// What the reading of DMK files written by other tools knows beyond the
// fields every reading shares (image/dmk_other_tools.cpp).  Off, and not
// looked at, for every disk the standard reading reads.
struct OtherToolsDmk {
  bool on = false;
  // Track records per cylinder: `sides`, or 2 on a disk whose side-1
  // records are all blank while `sides` says one side.
  int16 recordsPerCylinder = 0;
  // The directory start the marks chose: its record and recorded number.
  int32 dirRecord = -1;
  int16 dirRecordedSector = 0;
  // Newdos/80: the logical number of lump 0 (the first sector of the
  // track that carries the marker).
  int32 lumpBase = 0;
  // Offsets of the first data byte of every single-density sector stored
  // doubled that the reading has rewritten as single bytes, in order.
  std::vector<int32> undoubled;
  // Names of the rules that changed something on this disk, in rule order.
  std::vector<std::string> changes;
};

// The containers beyond the three (image/imd.cpp, image/headerless_dump.cpp,
// image/hfe.cpp).
// Empty, and not looked at, for every JV1, JV3 or DMK image.
struct ExtraContainers {
  // An IMD file: its decoded track records, and the data record type of
  // the sector the last search found (-1: none).
  std::shared_ptr<const ImdImage> imd;
  int16 imdRecord = -1;
  // A headerless dump, and its directory track as the disk's contents name
  // it: the sectors of that track's first `dumpDirSides` sides answer with
  // the directory mark.
  bool dump = false;
  int16 dumpDirTrack = -1;
  int16 dumpDirSides = 1;
  // An HFE file, decoded to DMK tracks in diskbuf (the DMK readings read
  // it): the offsets there of the bytes decoded from weak cells, in order.
  bool hfe = false;
  std::vector<int32> hfeWeakBytes;
  // The sectors of any size a reading beyond the locator reads (CP/M):
  // the damaged sectors of the disk are those of this map.
  std::shared_ptr<const SectorMap> sectors;
};

// A disk whose container a reading recognised, as far as its geometry is
// known: for the reason given when no reading lists a file on it.
struct RecognisedDisk {
  std::string type;      // "IMD", "DMK", "JV3", ...; empty: none recognised
  int tracks = 0;
  int sides = 0;
  int sectorSize = 0;    // bytes; 0 not known, -1 sectors of several sizes
  bool Known() const { return !type.empty(); }
};

// A copy that writes what can be read: each sector of the file that is not
// on the image (no ID, no data mark, beyond the image's end) is filled with
// kSalvageFill instead of ending the extraction.  Off for the Copy command's own copy.
inline constexpr std::uint8_t kSalvageFill = 0xE5;  // what the formatter writes
struct Salvage {
  bool on = false;
  std::vector<int32> filled;  // the logical sectors filled, in file order
};

// What the last sector search found beyond the fields the locator shares,
// so that the sector's soundness can be told (image/sector_soundness.cpp).
// Cleared at the start of every search.
struct FoundSector {
  long long idMark = -1;       // DMK: offset of the ID address mark matched, -1: none
  bool doubleDensity = false;  // DMK: the pointer's density bit
  bool doubled = false;        // DMK of other tools: every byte written twice
  int jv3Flags = 0;            // JV3: the flags byte of the matching header entry
};

struct State {
  State() {
    secpertrk.name = "secpertrk";
    trkstartsec.name = "trkstartsec";
    idamptr.name = "idamptr";
    extents.name = "extents";
    secpertrk.kind = FailureKind::TrackBeyondTables;
    trkstartsec.kind = FailureKind::TrackBeyondTables;
    idamptr.kind = FailureKind::IdBeyondTable;
    extents.kind = FailureKind::ExtentsBeyondTable;
  }

  // Image and buffers
  ByteBuffer diskbuf{"diskbuf", FailureKind::ReadPastImage, FailureKind::ReadBeforeImage};  // the image followed by one zero byte
  int32 fileend = 0;
  ByteBuffer filebuf{"filebuf", FailureKind::ReadPastGathered, FailureKind::ReadBeforeGathered};
  double fpa = 0;
  double fpb = 0;

  // Container and geometry
  int16 jv1 = 0;
  int16 dmkflag = 0;
  std::string filetype;
  int32 trkindex = 0;
  int16 damindex = 0;
  int16 tracks = 0;
  int16 sides = 0;
  int16 spt = 0;
  FixedTable<int16, kTrackTableSize> secpertrk;
  FixedTable<int16, kTrackTableSize> trkstartsec;
  FixedTable<int16, kIdamTableSize> idamptr;
  int16 dens = 0;
  std::string dd;
  std::string sda;
  // Number of logical sectors the geometry found (JV1: 10 per track; JV3 and
  // DMK: every sector the scan counted).  A logical number at or beyond it
  // names no sector of this image.
  int32 sectorcount = 0;

  // Directory and DOS variant
  int32 dirstartsec = 0;
  int16 direndsec = 0;
  int16 firstsecnum = 0;
  int16 newdosflag = 0;
  int16 spg = 0;
  int16 spl = 0;
  std::string spgaa;
  std::string sptab;
  std::string Disktype;
  // 1 when the directory holds 48-byte entries (the second layout's
  // recognition passed), else 0; then its directory track and the recorded
  // number of the first sector of a track.
  int16 dir48flag = 0;
  int16 dir48track = 0;
  int16 dir48first = 0;

  // Sector locator
  int16 TrkToFind = 0;
  int16 SideToFind = 0;
  int16 SecToFind = 0;
  int16 errflg = 0;
  int16 datamarkDmk = 0;
  int16 datamarkjv = 0;
  FoundSector foundSector;

  // Listing and copying
  int16 dirsec = 0;
  int16 openflag = 0;
  double secnum = 0;
  FixedTable<int16, kExtentTableSize> extents;
  std::string Copyfilename;
  std::string Filename;
  // Sectors the last extraction gathered that are not sound (a CRC that
  // disagrees, an error flag); their bytes are gathered as they are.
  int32 unsoundcopied = 0;

  SortedList List1;  // item data: directory sector of the entry
  SortedList List2;  // item data: entry number within that sector

  // JV3: the header table's index for the locator, made by the JV3 scan for
  // the image in diskbuf and dropped by every load.  Without it the locator
  // walks the table.
  std::shared_ptr<const Jv3Index> jv3index;

  OtherToolsDmk dmkOtherTools;
  ExtraContainers extra;
  // A CP/M disk (dos/cpm/): its parameters, directory and files.  Empty,
  // and not looked at, for every disk another reading lists.  List1's item
  // data is then the index of a record in its list, List2's the directory
  // entry listed for it.
  std::shared_ptr<const CpmDisk> cpm;
  // Set by the analysis: the disk as the reading that recognised its
  // container knows it (image/disk_shape.h).
  RecognisedDisk recognised;
  // The extraction's salvage (CopyFileData): asked for, and what it filled.
  Salvage salvage;

  // The image file, open only from OpenFile until loading has read it, and
  // its path, so that no copy is ever saved over it.
  OpenedFile imagefile;
  std::string imagepath;

  // An image inside an archive, given by the front end before the Open
  // command: the name the open dialog answers for it (ARCHIVE/INNER), its
  // bytes, and the archive's path (the one never saved over then).
  std::string archivedName;
  std::shared_ptr<const std::vector<std::uint8_t>> archivedBytes;
  std::string archivedFrom;

  // A file the front end opened before the Open command, to tell an archive
  // by its first bytes, and the name the open dialog answers for it: the
  // Open command reads this file rather than opening the name again.
  std::string givenName;
  OpenedFile givenFile;
  std::string givenReason;  // no file: why it could not be opened
};

}  // namespace vorlip
