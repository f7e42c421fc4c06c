// JV3: a table of 2901 three-byte sector headers (track, sector number,
// flags) from offset 0, then the sector data from offset 8704 in table order.
// Flags: 0x80 double density, 0x20 directory mark, 0x10 side 1.
#include "image/image.h"
#include "image/jv3.h"

namespace vorlip {

namespace {

constexpr int kEntries = 2901;
constexpr int kFree = 0xFF;

struct Entry {
  int track, sector, flags;
  int side() const { return (flags & 0x10) ? 1 : 0; }
};

// Kept out of line so that ReadEntry stays small enough to inline into the walks.
[[noreturn, gnu::noinline]] void TrackOutsideTables(int track) {
  Fail("track " + std::to_string(track) + " outside the track tables (0 to 80)");
}

[[gnu::always_inline]] inline Entry ReadEntry(const State& s, wide pos) {
  Entry e{s.diskbuf.at(pos), s.diskbuf.at(pos + 1), s.diskbuf.at(pos + 2)};
  if (e.track > 80) TrackOutsideTables(e.track);
  return e;
}

// Visits the table's entries in order up to the first free one.
template <class Visit>
void Walk(const State& s, Visit visit) {
  for (int i = 0; i < kEntries; ++i) {
    wide pos = 3 * i;
    if (s.diskbuf.at(pos) == kFree) return;
    visit(ReadEntry(s, pos));
  }
}

}  // namespace

void ScanJv3Geometry(State& s) {
  s.tracks = 1;
  s.sides = 1;

  // First walk: sides, sectors per track, density.
  int p = 0, c = 0, previousDensity = -1, lastDensity = -1;
  bool mixed = false;
  Walk(s, [&](const Entry& e) {
    int density = e.flags & 0x80;
    if (previousDensity < 0) previousDensity = density;
    if (e.side() == 1) s.sides = 2;
    if (e.track > p) {
      c = 0;
      p = e.track;
    }
    if (e.side() == 0 && e.track == p) s.secpertrk.at(e.track) = Checked16(c + 1);
    if (density != previousDensity) mixed = true;
    previousDensity = density;
    lastDensity = density;
    p = e.track;
    ++c;
  });
  s.dens = mixed ? 3 : lastDensity < 0 ? 0 : lastDensity ? 2 : 1;
  s.spt = s.secpertrk.at(0);
  s.spg = s.spt == 18 ? 6 : 5;

  // Second walk: tracks, track starts, directory.
  int n = 0, b = 0, previousSide = 200, m = 0, markedSide = -1, lowest = 30;
  p = 0;
  Walk(s, [&](const Entry& e) {
    s.tracks = static_cast<int16>(e.track);
    if (e.track > p) {
      p = e.track;
      b = n;
      if (e.side() == 0) s.trkstartsec.at(e.track) = Checked16(n);
    }
    if (e.side() != previousSide) b = n;
    if (e.flags & 0x20) {
      ++m;
      if (markedSide < 0) markedSide = e.side();
      if (e.sector < lowest && e.side() == markedSide) {
        s.dirstartsec = Checked32(b + e.sector);
        lowest = e.sector;
      }
    }
    ++n;
    p = e.track;
    previousSide = e.side();
  });
  s.tracks = Checked16(s.tracks + 1);
  s.direndsec = Checked16(static_cast<wide>(s.dirstartsec) + m - 1);
  s.sectorcount = n;
  s.filetype = "JV3";
  s.jv3index = Jv3Index::Build(s);
}

}  // namespace vorlip
