#pragma once
// Headerless sector dumps: the geometries a dump can have, and the
// locator's search on one (see headerless_dump.cpp).
#include <vector>

#include "state/state.h"

namespace vorlip {

struct DumpGeometry {
  int tracks = 0;
  int sides = 0;
  int sectorsPerSide = 0;  // 10 single density, 18 double
  wide Bytes() const { return static_cast<wide>(tracks) * sides * sectorsPerSide * 256; }
  bool operator==(const DumpGeometry&) const = default;
};

// The geometries of exactly `bytes` bytes, in the order they are tried.
std::vector<DumpGeometry> DumpGeometriesOfSize(wide bytes);

// The container fields and the geometry of a dump of `g` (the image in
// diskbuf being exactly g.Bytes() long): tracks, sides, secpertrk,
// trkstartsec, sectorcount, dens, spt, spg, filetype "RAW", no directory
// track yet.
void SetDumpGeometry(State& s, const DumpGeometry& g);

// The directory of the dump: the sectors of the first `sides` sides of
// `track` answer with the directory mark, and the directory range is those
// sides of that track.
void SetDumpDirectory(State& s, int track, int sides);

// FindSector's search on a dump: sector SecToFind (numbered from 0) of
// TrkToFind and SideToFind, at its place in track order.
void FindDump(State& s);

}  // namespace vorlip
