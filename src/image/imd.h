#pragma once
// IMD (ImageDisk) files: recognition, the decoded sectors, the geometry and
// the locator's search (see imd.cpp for the layout).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "state/state.h"

namespace vorlip {

// A sector's data record type: 0 no data; 1 data; 2 data all of one byte;
// 3, 4 the same with a deleted data mark; 5-8 the four again, read with a
// data error.
inline constexpr int kImdNoData = 0;
inline constexpr int kImdHighestRecord = 8;
inline constexpr bool ImdRecordHasData(int type) { return type >= 1 && type <= kImdHighestRecord; }
inline constexpr bool ImdRecordDeleted(int type) { return type == 3 || type == 4 || type == 7 || type == 8; }
inline constexpr bool ImdRecordDataError(int type) { return type >= 5 && type <= kImdHighestRecord; }

struct ImdSector {
  int number = 0;           // from the sector numbering map
  int idCylinder = 0;       // from the cylinder map, else the track's cylinder
  int idHead = 0;           // from the head map, else the track's head
  int size = 0;             // bytes
  int type = kImdNoData;    // the data record type
  wide data = -1;           // 256-byte sectors: offset of the data in diskbuf; else -1
};

struct ImdTrack {
  int mode = 0;  // 0-2 single density (FM), 3-5 double density (MFM)
  int cylinder = 0;
  int head = 0;
  std::vector<ImdSector> sectors;  // in the order of the numbering map
  bool DoubleDensity() const { return mode >= 3; }
};

// The file's track records, decoded, and where each track and side lies.
class ImdImage {
 public:
  std::vector<ImdTrack> tracks;  // in file order
  std::array<std::array<int, 2>, kTrackTableSize> where{};  // cylinder, head -> tracks index, or -1

  ImdImage() {
    for (auto& sides : where) sides = {-1, -1};
  }
  const ImdTrack* Track(int cylinder, int head) const;
};

// The header test: the file begins "IMD ", its header ends at a 0x1A, and
// the first track record after it parses whole.  Reads nothing beyond the
// file.
bool LooksLikeImd(const State& s);

// Decodes the IMD file in diskbuf: every track record, its maps and data
// records.  diskbuf then holds the 256-byte sectors' data, one after the
// other in file order (a sector recorded without data as zeros), followed
// by one zero byte, and fileend its length; the decoded records go to
// s.imd.  Sets the geometry as the scans of the other containers do:
// tracks, sides, secpertrk, trkstartsec, sectorcount, dens, spt, spg, the
// directory range from the deleted data marks, filetype "IMD".  A record
// cut short, a mode or record type that no IMD file holds, a head beyond 1,
// a cylinder beyond the track tables or a track and side recorded twice is
// a run-time failure.
void ScanImd(State& s);
// The same, the bytes as they were loaded moved to `loaded` (when the scan
// got as far as decoding) instead of let go, for readings after this one.
void ScanImd(State& s, ImageBytes& loaded);

// FindSector's search on an IMD image: the track record of TrkToFind and
// SideToFind, the sector numbered SecToFind in its numbering map.  errflg 1
// when there is none, or when the sector is not 256 bytes long (it is
// carried, but its bytes are never handed out as a 256-byte sector).
// imdRecord gets the sector's data record type (-1 when none was found).
void FindImd(State& s);

// Every sector of the IMD file in diskbuf as it was loaded (before ScanImd
// decodes it), of any size, in file order: its track record (counted from
// 0, and the record itself), the sector,
// and where its data lies (`at`, -1 for none; `filled`: one byte that fills
// the sector).  A record cut short or one no IMD file holds is a run-time
// failure, as in ScanImd.
struct ImdSectorData {
  wide at = -1;
  bool filled = false;
};
void VisitImdSectors(const State& s,
                     const std::function<void(int record, const ImdTrack&, const ImdSector&, const ImdSectorData&)>& visit);

}  // namespace vorlip
