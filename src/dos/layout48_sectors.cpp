// Finding the sectors of the 48-byte-entry layout: by track, side 0 and the
// number recorded in the ID, through the sector locator.
#include "dos/layout48.h"
#include "image/formats.h"
#include "image/image.h"

namespace vorlip {

bool FindLayout48Sector(State& s, Window* w, int track, int number) {
  // The search takes its target from these three fields of the record, and they stay set after the
  // call, even when it returns false.
  s.TrkToFind = Checked16(track);
  s.SideToFind = 0;
  s.SecToFind = Checked16(number);
  return FindReadableSector(s, w);
}

void LocateLayout48Sector(State& s, Window* w, int track, int number) {
  if (!FindLayout48Sector(s, w, track, number))
    Fail(FailureKind::SectorUnreadable,
         "track " + std::to_string(track) + " sector " + std::to_string(number) + " cannot be read from the disk image",
         track);
}

int16 Layout48EntrySectorNumber(const State& s, int j) {
  // The 2 skips the allocation and index sectors: with the directory track starting at logical
  // sector 306, j = 3 gives 311.
  return Checked16(static_cast<wide>(s.trkstartsec.at(s.dir48track)) + 2 + j);
}

Layout48Entry ReadLayout48Entry(State& s, Window* w, wide sector, wide slot) {
  const wide j = sector - Layout48EntrySectorNumber(s, 0);
  // Slot 5 would start at byte 240, in the signature bytes, so the range is checked before any
  // sector is searched for.
  if (j < 0 || j >= kLayout48EntrySectors || slot < 0 || slot >= kLayout48EntriesPerSector)
    Fail(FailureKind::EntryBeyondDirectory, "no entry " + std::to_string(slot) + " in sector " + std::to_string(sector), slot);
  LocateLayout48Sector(s, w, s.dir48track, s.dir48first + 2 + static_cast<int>(j));
  // This relies on fpa, just left at the sector's first byte; slot 4 covers bytes 192 to 239.
  return DecodeLayout48Entry(
      s.diskbuf.range(s.fpa + kLayout48EntrySize * static_cast<double>(slot), kLayout48EntrySize));
}

}  // namespace vorlip
