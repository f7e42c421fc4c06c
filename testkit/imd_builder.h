#pragma once
// IMD files built in code: every record type, compressed records, the
// sector cylinder and head maps, the table of sector sizes, a mode per
// track.  ImdFromDisk lays a `Disk` out as IMD track records.
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "testkit/image_builders.h"

namespace vorlip::testing {

struct ImdSectorPlan {
  int number = 0;
  Bytes data = Bytes(256, 0);  // its length is the sector's size
  // The data record type, 0-8: 2, 4, 6 and 8 are written as the one byte
  // data[0] (the builder means every byte of the sector to be that byte).
  int type = 1;
  int idCylinder = -1;  // the cylinder map's entry; -1: the track's cylinder
  int idHead = -1;      // the head map's entry; -1: the track's head
};

struct ImdTrackPlan {
  int mode = 5;  // 0-2 FM, 3-5 MFM
  int cylinder = 0;
  int head = 0;
  // Written when asked, or when a sector needs them (an ID other than the
  // track's, sizes that differ or are not 128 << n).
  bool cylinderMap = false;
  bool headMap = false;
  bool sizeTable = false;
  std::vector<ImdSectorPlan> sectors;
};

struct ImdPlan {
  std::string comment = "built in code";
  std::vector<ImdTrackPlan> tracks;
};

Bytes ToImd(const ImdPlan& plan);

struct ImdOptions {
  bool compress = true;     // a sector of one byte value as record 2 (4 with the deleted mark)
  std::set<int> dataErrors;  // logical positions recorded with a data error (records 5-8)
  std::set<int> noData;      // logical positions recorded without data (record 0)
};

// One track record per track and side of `disk`, in storage order; FM (mode
// 2) for a track whose first sector is single density, else MFM (mode 5);
// the directory mark as deleted data.
ImdPlan ImdFromDisk(const Disk& disk, const ImdOptions& options = {});

// A headerless dump of `disk`: its 256-byte sectors in storage order.
Bytes ToDump(const Disk& disk);

}  // namespace vorlip::testing

namespace vorlip::testing {

// IMD files that show every feature of the container, with the names the
// tests give them.
struct SampleImd {
  std::string name;
  ImdPlan plan;
};
std::vector<SampleImd> SampleImds();
// How a parameterised test names a sample parameter: by its name.
inline void PrintTo(const SampleImd& s, std::ostream* os) { *os << s.name; }

// The bytes the builder means a sector of `plan` to hold: the fill byte
// throughout for records 2, 4, 6, 8, zeros for a sector without data.
Bytes MeantData(const ImdSectorPlan& sector);

}  // namespace vorlip::testing
