// The sector locator: from TrkToFind, SideToFind and SecToFind, the offset
// of the sector's first data byte in fpa, errflg 1 when it is not there, and
// the data mark it carries.
#include "image/dmk_other_tools.h"
#include "image/formats.h"
#include "image/headerless_dump.h"
#include "image/image.h"
#include "image/imd.h"

namespace vorlip {

void SplitLogicalSector(State& s, int16 L) {
  int from = 0;
  SplitLogicalSectorFrom(s, L, from);
}

void SplitLogicalSectorFrom(State& s, int16 L, int& from) {
  // The first track whose start lies above L.  The search reads the table
  // directly, as it runs for every sector copied; one that would run past
  // the table's last entry fails there as a checked read does.
  const int16* starts = &s.trkstartsec.at(0);
  const int within = s.tracks < kTrackTableSize ? s.tracks : kTrackTableSize;
  int i = from < 0 ? 0 : from;
  while (i < within && L >= starts[i]) ++i;
  from = i;
  int t = i < within ? i : s.tracks;
  if (i == within && s.tracks > kTrackTableSize) s.trkstartsec.at(kTrackTableSize);
  int previous = t - 1;
  s.TrkToFind = Checked16(previous);
  s.SecToFind = Checked16(L - s.trkstartsec.at(previous));
  s.SideToFind = 0;
  if (s.SecToFind >= s.secpertrk.at(previous)) {
    s.SideToFind = 1;
    s.SecToFind = Checked16(s.SecToFind - s.secpertrk.at(previous));
  }
  // Logical numbers are 0-based positions; a disk that numbers its sectors
  // from 1 records position + 1.
  if (s.jv1 == 0) s.SecToFind = Checked16(s.SecToFind + s.firstsecnum);
}

namespace {

void Find(State& s, Window* w, DmkRecordIds* ids = nullptr) {
  s.errflg = 0;
  s.foundSector = FoundSector{};
  if (s.extra.imd)
    FindImd(s);
  else if (s.extra.dump)
    FindDump(s);
  else if (s.dmkflag != 0 && s.dmkOtherTools.on && ids)
    FindDmkOtherToolsBy(s, *ids);
  else if (s.dmkflag != 0 && s.dmkOtherTools.on)
    FindDmkOtherTools(s);
  else if (s.dmkflag != 0 && ids)
    FindDmkBy(s, *ids);
  else if (s.dmkflag != 0)
    FindDmk(s);
  else if (s.jv1 != 0)
    FindJv1(s);
  else
    FindJv3(s, w);
}

}  // namespace

void FindSector(State& s, Window& w) { Find(s, &w); }
void FindSectorQuietly(State& s) { Find(s, nullptr); }
void FindSectorQuietlyBy(State& s, DmkRecordIds& ids) { Find(s, nullptr, &ids); }

bool FindReadableSector(State& s, Window* w) {
  Find(s, w);
  const SectorAnswer answer = SearchAnswer(s);
  if (!answer.found || answer.mark == SectorMark::None) return false;
  return s.fpa >= 0 && s.fpa + kSectorSize <= static_cast<double>(s.diskbuf.size());
}

SectorAnswer SearchAnswer(const State& s) {
  SectorAnswer answer;
  answer.found = s.errflg != 1;
  if (s.extra.imd) {
    if (s.extra.imdRecord == kImdNoData)
      answer.mark = SectorMark::None;
    else if (ImdRecordDeleted(s.extra.imdRecord))
      answer.mark = SectorMark::Directory;
  } else if (s.extra.dump) {
    if (s.TrkToFind == s.extra.dumpDirTrack && s.SideToFind >= 0 && s.SideToFind < s.extra.dumpDirSides)
      answer.mark = SectorMark::Directory;
  } else if (s.dmkflag != 0) {
    if (IsDmkDirectoryMark(s.datamarkDmk))
      answer.mark = SectorMark::Directory;
    else if (!IsDmkDataMark(s.datamarkDmk) && !(s.dmkOtherTools.on && s.datamarkDmk == kDmkOtherDataMark))
      answer.mark = SectorMark::None;
  } else if (s.jv1 == 0 && s.datamarkjv == kJv3DirectoryMark) {
    answer.mark = SectorMark::Directory;
  }
  return answer;
}

}  // namespace vorlip
