// Copying a file of the 48-byte-entry layout.  Extent (T, G, N) names the
// sector positions p = 18T + 3G + j, j = 0 .. 3N-1, each at track p / 18,
// side 0, sector F + p % 18, so a run goes on across track boundaries.  The
// extents are copied in order until the file's whole sectors (its full
// sectors, and one more for a partial last sector) are gathered.
#include <algorithm>

#include "dos/dos.h"
#include "dos/layout48.h"
#include "image/formats.h"

namespace vorlip {

namespace {

// The extents of `entry` in order, each sector located (or with `locate`
// false only named in the search fields) and `visit`ed, until the file's
// whole sectors (or the first `sectorLimit`) are met.
template <class Visit>
void WalkLayout48Entry(State& s, Window* w, const Layout48Entry& entry, bool locate, int sectorLimit, Visit visit) {
  const int wanted = sectorLimit < 0 ? entry.WholeSectors() : std::min(sectorLimit, entry.WholeSectors());
  int copied = 0;
  for (const Layout48Extent& extent : entry.extents) {
    const wide start = static_cast<wide>(kLayout48SectorsPerTrack) * extent.track +
                       static_cast<wide>(kLayout48SectorsPerGranule) * extent.granule;
    for (wide j = 0; j < kLayout48SectorsPerGranule * extent.granules && copied < wanted; ++j) {
      const wide p = start + j;
      const wide track = p / kLayout48SectorsPerTrack;
      if (track >= s.tracks)
        Fail(FailureKind::ExtentBeyondDisk,
             "an extent runs on to track " + std::to_string(track) + ", beyond the disk's last track", track);
      const int number = s.dir48first + static_cast<int>(p % kLayout48SectorsPerTrack);
      if (locate) {
        LocateLayout48Sector(s, w, static_cast<int>(track), number);
      } else {
        s.TrkToFind = Checked16(track);
        s.SideToFind = 0;
        s.SecToFind = Checked16(number);
      }
      visit(-1);
      ++copied;
    }
  }
}

}  // namespace

void VisitLayout48Sectors(State& s, wide sector, wide slot, const std::function<void(int32)>& visit) {
  s.dirsec = Checked16(sector);
  const Layout48Entry entry = ReadLayout48Entry(s, nullptr, s.dirsec, slot);
  WalkLayout48Entry(s, nullptr, entry, false, -1, visit);
}

void CopyLayout48File(State& s, Window& w, int sectorLimit) {
  s.fpb = 0;
  s.dirsec = Checked16(WholeNumber(s.secnum));
  const wide slot = s.List2.ItemData(s.List1.ListIndex);
  const Layout48Entry entry = ReadLayout48Entry(s, &w, s.dirsec, slot);
  s.Copyfilename = StoredFileName(s.diskbuf, s.fpa + kLayout48EntrySize * static_cast<double>(slot));
  WalkLayout48Entry(s, &w, entry, true, sectorLimit, [&s](int32) {
    if (SearchSoundness(s) != Soundness::Sound) s.unsoundcopied = Checked32(s.unsoundcopied + 1);
    const std::uint8_t* from = s.diskbuf.range(s.fpa, kSectorSize);
    std::copy(from, from + kSectorSize, s.filebuf.range(s.fpb, kSectorSize));
    s.fpa += kSectorSize;
    s.fpb += kSectorSize;
  });
  s.Filename = s.Copyfilename;
}

}  // namespace vorlip
