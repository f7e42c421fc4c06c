// The listing of a 48-byte-entry directory: one row per in-use entry of the
// sixteen entry sectors (system and invisible ones included), with the
// entry sector's logical number in List1 and the slot 0-4 in List2.
#include "dos/layout48.h"

namespace vorlip {

bool ListLayout48(State& s, Window& w) {
  for (int j = 0; j < kLayout48EntrySectors; ++j) {
    s.dirsec = Layout48EntrySectorNumber(s, j);
    if (!FindLayout48Sector(s, &w, s.dir48track, s.dir48first + 2 + j)) return false;
    for (int k = 0; k < kLayout48EntriesPerSector; ++k) {
      const Layout48Entry e = DecodeLayout48Entry(s.diskbuf.range(s.fpa + kLayout48EntrySize * k, kLayout48EntrySize));
      if (!e.InUse()) continue;
      s.List1.SetItemData(s.List1.AddItem(e.text), s.dirsec);
      s.List2.SetItemData(s.List2.AddItem(e.text), k);
    }
  }
  return true;
}

}  // namespace vorlip
