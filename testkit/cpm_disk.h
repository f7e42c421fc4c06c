#pragma once
// CP/M disks built in code: a parameter set, files of users with their
// extents, erased entries that keep their names, a label and date stamps,
// a parameter block in the system tracks, a single-density track 0; laid
// out as physical sectors, then as a dump, JV3, DMK or IMD file.  The
// parameter sets are given by their shape; a test writes the diskdef that
// cpmtools reads them by (CpmDiskdef).
#include <string>
#include <vector>

#include "dos/cpm/cpm.h"
#include "testkit/image_builders.h"
#include "testkit/imd_builder.h"

namespace vorlip::testing {

struct CpmFileRecipe {
  int user = 0;
  std::string name = "FILE";  // up to 8 characters
  std::string type = "TXT";   // up to 3
  Bytes data;                 // padded to whole records with 0x1A
  bool readOnly = false, system = false, archived = false;
};

struct CpmDiskRecipe {
  CpmParameters p;             // p.cylinders: the cylinders built
  std::vector<CpmFileRecipe> files;
  std::vector<CpmFileRecipe> erased;  // entries freed (0xE5) that keep their names
  bool label = false;               // a disk label as entry 0
  bool dateStamps = false;          // every fourth entry a date-stamp entry
  // A parameter block in the first sector of system track 1 (track 0 on a
  // disk of one system track), SPT counting a whole cylinder when
  // `cylinderWideBlock`; a misleading one says what `blockSays` holds.
  bool parameterBlock = false;
  bool cylinderWideBlock = false;
  std::optional<CpmParameters> blockSays;
  // Cylinder 0 side 0 recorded in single density: 16 sectors of 128 bytes
  // numbered 1-16 (not in a dump, which holds one geometry).
  bool singleDensityTrack0 = false;
  int cylindersWritten = -1;        // fewer cylinders in the image than formatted (-1: all)
};

struct CpmSector {
  int cylinder = 0, head = 0, id = 0;
  bool doubleDensity = true;
  Bytes data;
  bool badCrc = false;  // DMK: the data CRC disagrees; JV3: the error flag; IMD: a data error
};

// The physical sectors of the disk, track by track (cylinder, side 0 then
// side 1), each track in ID order; `forDump`: track 0 of the data geometry.
std::vector<CpmSector> BuildCpmSectors(const CpmDiskRecipe& recipe, bool forDump = false);

// Each file's bytes as a reader gets them: whole records (padded with 0x1A).
Bytes CpmRecords(const CpmFileRecipe& f);

Bytes CpmToDump(const std::vector<CpmSector>& sectors);
Bytes CpmToJv3(const std::vector<CpmSector>& sectors);
Bytes CpmToDmk(const std::vector<CpmSector>& sectors, int trackLength = 6400);
Bytes CpmToImd(const std::vector<CpmSector>& sectors);

// The cpmtools diskdef of `recipe` under the name `name`.
std::string CpmDiskdef(const CpmDiskRecipe& recipe, const std::string& name);

// Five disks of the shapes met on real disks, each showing some of the
// features above (for the tests and the benchmarks); `name` says which.
struct SampleCpmDisk {
  std::string name;
  CpmDiskRecipe recipe;
};
std::vector<SampleCpmDisk> SampleCpmDisks();

// The largest disk the benchmarks read: 512 x 10 x 2, 80 cylinders, every
// directory entry but a few used by files of several users, nearly full.
CpmDiskRecipe LargestCpmDisk();
inline void PrintTo(const SampleCpmDisk& s, std::ostream* os) { *os << s.name; }

}  // namespace vorlip::testing
