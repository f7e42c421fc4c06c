// The disk summary printed on the window and the listing of the directory:
// 8 entries of 32 bytes per directory sector, status byte 0x00 or 0x90 for
// an entry that is not listed, the name in bytes 5-12, the extension in 13-15.
#include "dos/dos.h"
#include "dos/layout48.h"
#include "image/formats.h"

namespace vorlip {

namespace {

// A number that is not negative gets a blank where the minus sign would stand: 40 gives " 40", -1
// gives "-1".
std::string N(wide x) { return x >= 0 ? " " + std::to_string(x) : std::to_string(x); }

void PrintSummary(State& s, Window& w) {
  w.SetText(TextBox::Txtfiletype, s.filetype);
  w.SetDrawColor(kBlack);
  w.DrawRectangle(1200, 500, 8800, 680, SystemColour::ButtonFace);
  w.SetDrawPosition(1300, 500);
  // For JV1 spt keeps the value it already has. With 10 sectors and 2 sides the text reads
  // "Sec/Cyl. = 20 ( 10 * 2)".
  if (s.jv1 != 1) s.spt = s.secpertrk.at(0);
  int16 perCylinder = Checked16(s.sides * s.spt);
  s.sptab = "  Sec/Cyl. =" + N(perCylinder) + " (" + N(s.spt) + " *" + N(s.sides) + ")";
  s.Disktype = N(s.tracks) + " Track" + s.dd + s.sda + s.sptab + s.spgaa;
  w.PrintText(s.Disktype);
  w.SetDrawPosition(100, 450);
  if (s.newdosflag == 1) {
    w.SetDrawColor(kNewdosRed);
    w.PrintText("Newdos/80");
  }
}

// Judges the latest search, so FindSector must have run for the sector in question.
bool IsDirectorySector(const State& s) {
  const SectorAnswer answer = SearchAnswer(s);
  return answer.found && answer.mark == SectorMark::Directory;
}

void ListEntries(State& s) {
  for (int k = 0; k < kEntriesPerSector; ++k) {
    double entry = s.fpa + kEntrySize * k;
    int status = s.diskbuf.at(entry);
    if (status == 0x00 || status == 0x90) continue;
    const std::string text = ListText(s.diskbuf, entry);
    // Both lists get the same text in the same order: a row's sector is in List1 and its slot in
    // List2, and a copy needs the two together.
    s.List1.SetItemData(s.List1.AddItem(text), s.dirsec);
    s.List2.SetItemData(s.List2.AddItem(text), k);
  }
}

}  // namespace

bool ShowDirectory(State& s, Window& w) {
  PrintSummary(s, w);

  if (s.jv1 != 1) {
    s.damindex = DmkDataMarkDistance(s.trkindex);
    if (kDmkHeaderSize < s.fileend && s.dmkflag == 1)
      s.spt = static_cast<int16>(ReadPointerTable(s, kDmkHeaderSize, s.idamptr));
  }

  // The listing begins at the directory's third sector. For JV1 with dirstartsec 170 it covers 172
  // to 179, eight sectors.
  s.dirsec = Checked16(static_cast<wide>(s.dirstartsec) + 2);
  if (s.jv1 == 1) s.direndsec = Checked16(static_cast<wide>(s.dirstartsec) + 9);
  s.List1.Clear();
  s.List2.Clear();
  // ListLayout48 only appends rows, so the lists must be cleared before this.
  if (s.dir48flag == 1) return ListLayout48(s, w);

  while (s.dirsec <= s.direndsec) {
    if (s.jv1 == 1) {
      s.fpa = 256.0 * s.dirsec;
    } else {
      SplitLogicalSector(s, s.dirsec);
      FindSector(s, w);
      // Rows from earlier sectors stay in the lists when the listing stops here.
      if (!IsDirectorySector(s)) return false;
    }
    ListEntries(s);
    s.dirsec = Checked16(s.dirsec + 1);
  }
  return true;
}

}  // namespace vorlip
