// The sector locator: from TrkToFind, SideToFind and SecToFind, the offset
// of the sector's first data byte in fpa, errflg 1 when it is not there, and
// the data mark it carries.
#include "image/image.h"
#include "image/jv3.h"

namespace vorlip {

void SplitLogicalSector(State& s, int16 L) {
  // The first track whose start lies above L.  The search reads the table
  // directly, as it runs for every sector copied; one that would run past
  // the table's last entry fails there as a checked read does.
  const int16* starts = &s.trkstartsec.at(0);
  const int within = s.tracks < kTrackTableSize ? s.tracks : kTrackTableSize;
  int i = 0;
  while (i < within && L >= starts[i]) ++i;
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

void FindJv1(State& s) {
  int16 trackProduct = Checked16(s.TrkToFind * 256);
  int16 sectorProduct = Checked16(s.SecToFind * 256);
  s.fpa = static_cast<double>(trackProduct) * 10.0 + static_cast<double>(sectorProduct);
}

void FindDmk(State& s) {
  int32 start = Checked32(16 + static_cast<wide>(Checked32(static_cast<wide>(s.TrkToFind) * s.trkindex)) * s.sides);
  s.fpa = static_cast<double>(Checked32(start + static_cast<wide>(s.SideToFind) * s.trkindex));
  const wide record = static_cast<wide>(s.fpa);
  // The IDs are looked for at the offsets of the searched record's own table.
  FixedTable<int16, kIdamTableSize> table;
  table.name = "idamptr";
  int count = ReadPointerTable(s, record, table);
  const int16* offsets = &table.at(0);  // count entries, at most the table's 31
  wide idam = 0;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    idam = record + offsets[i];
    if (s.diskbuf.at(idam + 3) == s.SecToFind) {
      found = true;
      break;
    }
  }
  if (!found) s.errflg = 1;
  wide p = idam + s.damindex - 3;
  wide end = p + 6;
  for (wide q = p; q < p + 6; ++q) {
    int byte = s.diskbuf.at(q);
    if (byte == 0xF8 || byte == 0xFA || byte == 0xFB) {
      end = q;
      break;
    }
  }
  s.datamarkDmk = s.diskbuf.at(end);
  s.fpa = static_cast<double>(end + 1);
}

void FindJv3(State& s, Window* w) {
  if (s.jv3index && s.jv3index->Describes(s))
    s.jv3index->Find(s, w);
  else
    FindJv3ByWalk(s, w);
}

void Find(State& s, Window* w) {
  s.errflg = 0;
  if (s.dmkflag != 0)
    FindDmk(s);
  else if (s.jv1 != 0)
    FindJv1(s);
  else
    FindJv3(s, w);
}

}  // namespace

void FindSector(State& s, Window& w) { Find(s, &w); }
void FindSectorQuietly(State& s) { Find(s, nullptr); }

}  // namespace vorlip
