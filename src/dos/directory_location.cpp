// The last stage of the analysis: summary texts, how the disk numbers its
// sectors, and the Newdos/80 marker (byte 239 of the third sector of track 0,
// or else of track 1, equal to 0xA5) with its allocation size.
#include "dos/dos.h"
#include "dos/layout48.h"
#include "image/formats.h"

namespace vorlip {

namespace {

constexpr int kMarkerByte = 239;
constexpr int kMarker = 0xA5;

// Probes the third sector of `track`, side 0; false when it is not there.
bool ProbeThirdSector(State& s, Window& w, int16 track) {
  s.TrkToFind = track;
  s.SideToFind = 0;
  s.SecToFind = Checked16(2 + s.firstsecnum);
  FindSector(s, w);
  return SearchAnswer(s).found;
}

bool HasMarker(const State& s) { return s.diskbuf.at(s.fpa + kMarkerByte) == kMarker; }

AnalysisEnd Complete(State& s, Window& w) {
  s.spgaa = "   Spg = " + std::to_string(s.spg);
  if (s.openflag == 0) return AnalysisEnd::Listed;
  return ShowDirectory(s, w) ? AnalysisEnd::Listed : AnalysisEnd::ListingStopped;
}

AnalysisEnd NewdosFound(State& s, Window& w) {
  s.newdosflag = 1;
  s.spg = 5;
  s.spl = Checked16(5 * s.diskbuf.at(s.fpa + 5));
  return Complete(s, w);
}

}  // namespace

AnalysisEnd LocateDirectory(State& s, Window& w, bool jv1Path) {
  if (jv1Path) {
    s.newdosflag = 0;
    s.firstsecnum = 0;
    if (s.diskbuf.at(751) == kMarker) {
      s.fpa = 512;
      return NewdosFound(s, w);
    }
    // Without the marker a JV1 disk has the 5-sector granules of its 10-sector tracks.
    s.spg = 5;
    return Complete(s, w);
  }

  s.dd = "   S/Density";
  if (s.dens == 3) s.dd = "   Dual/Density";
  if (s.dens == 2) s.dd = "   D/Density";
  s.sda = s.sides == 2 ? "  D/Sided" : "  S/Sided";
  s.spt = s.secpertrk.at(0);
  if (s.dmkflag == 1) ReadPointerTable(s, kDmkHeaderSize, s.idamptr);

  // A disk whose track 0 has no sector 0 numbers its sectors from 1.  The
  // directory range then moves to 0-based positions like every other
  // logical number.
  s.TrkToFind = 0;
  s.SideToFind = 0;
  s.SecToFind = 0;
  FindSectorQuietly(s);
  s.firstsecnum = SearchAnswer(s).found ? 0 : 1;
  s.dirstartsec = Checked32(static_cast<wide>(s.dirstartsec) - s.firstsecnum);
  s.direndsec = Checked16(s.direndsec - s.firstsecnum);

  // A disk of the 48-byte-entry layout has no Newdos/80 marker to look for.
  if (RecogniseLayout48(s)) {
    s.newdosflag = 0;
    s.spg = kLayout48SectorsPerGranule;
    return Complete(s, w);
  }

  if (!ProbeThirdSector(s, w, 0)) return AnalysisEnd::ProbeFoundNothing;
  s.newdosflag = 0;
  if (HasMarker(s)) return NewdosFound(s, w);
  if (!ProbeThirdSector(s, w, 1)) {
    s.newdosflag = 0;
    return AnalysisEnd::ProbeFoundNothing;
  }
  s.newdosflag = 0;
  if (HasMarker(s)) return NewdosFound(s, w);
  return Complete(s, w);
}

}  // namespace vorlip
