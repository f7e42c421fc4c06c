// JV1: no header, ten 256-byte sectors a track, one side, in track order.
#include "image/formats.h"
#include "image/image.h"

namespace vorlip {

void SetJv1Geometry(State& s) {
  s.dens = 1;
  s.dmkflag = 0;
  s.sides = 1;
  s.spt = kJv1SectorsPerTrack;
  // Whole 2,560-byte tracks in the file, never fewer than 40 nor more than 81.
  wide whole = static_cast<wide>(s.fileend) / kJv1TrackBytes;
  s.tracks = static_cast<int16>(whole < 40 ? 40 : whole > 81 ? 81 : whole);
  for (int t = 0; t < s.tracks; ++t) {
    s.secpertrk.at(t) = 10;
    s.trkstartsec.at(t) = Checked16(10 * t);
  }
  s.sectorcount = 10 * s.tracks;
  s.dirstartsec = 170;
  s.direndsec = 179;
  s.dd = "   S/Density";
  s.sda = "  S/Sided";
  s.filetype = "JV1";
}

void FindJv1(State& s) {
  int16 trackProduct = Checked16(s.TrkToFind * 256);
  int16 sectorProduct = Checked16(s.SecToFind * 256);
  s.fpa = static_cast<double>(trackProduct) * 10.0 + static_cast<double>(sectorProduct);
}

}  // namespace vorlip
