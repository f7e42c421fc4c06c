// Where the directory lies on a DMK file read by the rules for other tools'
// files, once the marks have chosen its start and the Newdos/80 marker test
// has run:
//   - Newdos/80, marker on track mt: every cylinder from mt on holds as many
//     sectors as track mt, lump 0 is track mt's first sector, and the start
//     the marks chose keeps its record and recorded sector;
//   - a directory that begins on an earlier track: while the sector just
//     before the start carries the directory mark, the start moves back;
//   - Newdos/80: byte 2 of track 0's first sector names the directory's
//     lump; when that sector carries the directory mark, the directory
//     (of the same length) starts there.
// Nothing here runs for a disk the standard reading reads.
#include "dos/dos.h"
#include "image/dmk_other_tools.h"

namespace vorlip {

namespace {

// The sector of logical number L, searched without any message box.
SectorAnswer Probe(State& s, wide L) {
  SplitLogicalSector(s, Checked16(L));
  FindSectorQuietly(s);
  return SearchAnswer(s);
}

bool IsMarked(State& s, wide L) {
  const SectorAnswer answer = Probe(s, L);
  return answer.found && answer.mark == SectorMark::Directory;
}

void SetDirectoryStart(State& s, wide start, wide length) {
  s.dirstartsec = Checked32(start);
  s.direndsec = Checked16(start + length);
}

void NumberLumpsFrom(State& s, int markerTrack, wide length) {
  OtherToolsDmk& o = s.dmkOtherTools;
  const wide base = s.trkstartsec.at(markerTrack);
  const wide perSide = s.secpertrk.at(markerTrack);
  bool changed = base != 0;
  for (int c = markerTrack + 1; c < s.tracks; ++c) {
    const int16 start = Checked16(base + static_cast<wide>(c - markerTrack) * s.sides * perSide);
    if (s.trkstartsec.at(c) != start || s.secpertrk.at(c) != perSide) changed = true;
    s.trkstartsec.at(c) = start;
    s.secpertrk.at(c) = static_cast<int16>(perSide);
  }
  if (s.tracks > markerTrack)
    s.sectorcount = Checked32(base + static_cast<wide>(s.tracks - markerTrack) * s.sides * perSide);
  o.lumpBase = Checked32(base);
  if (o.dirRecord >= 0 && o.recordsPerCylinder > 0) {
    const int c = o.dirRecord / o.recordsPerCylinder, side = o.dirRecord % o.recordsPerCylinder;
    if (c < s.tracks) {
      const wide recordBase = s.trkstartsec.at(c) + static_cast<wide>(side) * s.secpertrk.at(c);
      SetDirectoryStart(s, recordBase + o.dirRecordedSector - s.firstsecnum, length);
    }
  }
  if (changed) NoteOtherToolsChange(s, other_tools_rule::kNewdosLumpsFromTrack);
}

void MoveBackOverMarkedRun(State& s, wide length) {
  const wide chosen = s.dirstartsec;
  wide start = chosen;
  while (start > 0 && IsMarked(s, start - 1)) --start;
  if (start == chosen) return;
  SetDirectoryStart(s, start, length);
  NoteOtherToolsChange(s, other_tools_rule::kDirectoryRunBack);
}

void FollowDirectoryLump(State& s, wide length) {
  const SectorAnswer boot = Probe(s, 0);
  if (!boot.found) return;
  const wide lump = s.diskbuf.at(s.fpa + 2);
  const wide D = s.dmkOtherTools.lumpBase + lump * s.spl;
  if (D == s.dirstartsec || D > INT16_MAX || !IsMarked(s, D)) return;
  SetDirectoryStart(s, D, length);
  NoteOtherToolsChange(s, other_tools_rule::kNewdosDirectoryByLump);
}

}  // namespace

void PlaceOtherToolsDirectory(State& s, int markerTrack) {
  // The number of marked sectors less one, as direndsec holds it.
  const wide length = static_cast<wide>(s.direndsec) - s.dirstartsec;
  if (markerTrack >= 0) NumberLumpsFrom(s, markerTrack, length);
  if (length >= 0) MoveBackOverMarkedRun(s, length);
  if (markerTrack >= 0) FollowDirectoryLump(s, length);
}

}  // namespace vorlip
