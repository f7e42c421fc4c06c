// Headerless dumps: 256-byte sectors in track order, side 0 then side 1 of
// each cylinder, sectors numbered from 0, nothing else.  35, 40, 77 or 80
// tracks, one or two sides, 10 sectors a side (single density) or 18
// (double).  No data mark survives in a dump, so the directory is named by
// the disk's contents (the reading that takes dumps checks it) and the
// sectors of that track's side 0 (and side 1, where the directory goes on
// there) then answer with the directory mark.
// Dumps of any other size, and sectors other than 256 bytes, are not read.
#include "image/headerless_dump.h"

#include "image/formats.h"

namespace vorlip {

namespace {

constexpr int kSectorsPerSide[] = {10, 18};
constexpr int kTracks[] = {35, 40, 77, 80};
constexpr int kSides[] = {1, 2};

}  // namespace

std::vector<DumpGeometry> DumpGeometriesOfSize(wide bytes) {
  std::vector<DumpGeometry> fitting;
  for (int perSide : kSectorsPerSide)
    for (int tracks : kTracks)
      for (int sides : kSides) {
        const DumpGeometry g{tracks, sides, perSide};
        if (g.Bytes() == bytes) fitting.push_back(g);
      }
  return fitting;
}

void SetDumpGeometry(State& s, const DumpGeometry& g) {
  s.jv1 = 0;
  s.dmkflag = 0;
  s.extra.dump = true;
  s.extra.dumpDirTrack = -1;
  s.extra.dumpDirSides = 1;
  s.tracks = static_cast<int16>(g.tracks);
  s.sides = static_cast<int16>(g.sides);
  for (int t = 0; t < kTrackTableSize; ++t) {
    s.secpertrk.at(t) = static_cast<int16>(t < g.tracks ? g.sectorsPerSide : 0);
    s.trkstartsec.at(t) = static_cast<int16>(t < g.tracks ? t * g.sides * g.sectorsPerSide : 0);
  }
  s.sectorcount = g.tracks * g.sides * g.sectorsPerSide;
  s.dens = g.sectorsPerSide == 18 ? 2 : 1;
  s.spt = static_cast<int16>(g.sectorsPerSide);
  s.spg = g.sectorsPerSide == 18 ? 6 : 5;
  s.dirstartsec = 0;
  s.direndsec = -1;
  s.filetype = "RAW";
}

void SetDumpDirectory(State& s, int track, int sides) {
  s.extra.dumpDirTrack = static_cast<int16>(track);
  s.extra.dumpDirSides = static_cast<int16>(sides);
  s.dirstartsec = s.trkstartsec.at(track);
  s.direndsec = Checked16(static_cast<wide>(s.dirstartsec) + static_cast<wide>(sides) * s.secpertrk.at(track) - 1);
}

void FindDump(State& s) {
  const int track = s.TrkToFind, side = s.SideToFind, sector = s.SecToFind;
  if (track < 0 || track >= s.tracks || track >= kTrackTableSize || side < 0 || side >= s.sides || sector < 0 ||
      sector >= s.secpertrk.at(track)) {
    s.errflg = 1;
    return;
  }
  const wide perSide = s.secpertrk.at(track);
  s.fpa = static_cast<double>(((static_cast<wide>(track) * s.sides + side) * perSide + sector) * kSectorSize);
}

}  // namespace vorlip
