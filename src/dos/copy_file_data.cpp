// File extraction: the selected entry's extents, followed into filebuf as
// whole 256-byte sectors up to the entry's record count.
//
// Entry bytes: 5-12 name, 13-15 extension, 20-21 record count (sectors,
// little-endian), from 22 extent pairs (T, X).  T is the extent's track, or on
// Newdos/80 its allocation unit of `spl` sectors; X bits 7-5 the first
// granule, bits 4-0 the granule count minus one.  After each pair, 0xFF ends
// the list and 0xFE links to one extension entry (location byte: bits 4-0 its
// directory sector from the first entry sector, bits 7-5 its slot).
#include <algorithm>

#include "dos/dos.h"
#include "dos/cpm/cpm_reading.h"
#include "dos/layout48.h"
#include "image/formats.h"

namespace vorlip {

namespace {

constexpr int kEnd = 0xFF;
constexpr int kLink = 0xFE;

// Locates logical sector L; a sector that cannot be read is a run-time
// failure.
void LocateLogical(State& s, Window* w, int16 L) {
  SplitLogicalSector(s, L);
  if (w)
    FindSector(s, *w);
  else
    FindSectorQuietly(s);
  const SectorAnswer answer = SearchAnswer(s);
  if (!answer.found) Fail(FailureKind::SectorMissing, "sector " + std::to_string(L) + " is not on the disk image", L);
  // A sector without a data mark has no data where fpa points.
  if (answer.mark == SectorMark::None) Fail(FailureKind::NoDataMark, "sector " + std::to_string(L) + " has no data address mark", L);
}

// With salvage on: whether logical sector `sector` of a file can be read;
// it is located when it can.
bool LocateIfReadable(State& s, Window* w, int sector) {
  if (sector < 0 || sector >= s.sectorcount) return false;
  SplitLogicalSector(s, static_cast<int16>(sector));
  return FindReadableSector(s, w);
}

class ExtentList {
 public:
  explicit ExtentList(State& s) : s_(s) {}

  // Decodes the pairs from `pos` until a mark; returns the position of the
  // mark that ended them.  `followLink`: a 0xFE mark ends the pairs too.
  double Decode(double pos, bool followLink) {
    if (s_.diskbuf.at(pos) == kEnd) return pos;  // an entry without extents
    for (;;) {
      DecodePair(s_.diskbuf.at(pos), s_.diskbuf.at(pos + 1));
      pos += 2;
      int mark = s_.diskbuf.at(pos);
      if (mark == kEnd || (followLink && mark == kLink)) return pos;
    }
  }

  int count() const { return slots_ / 2; }

 private:
  void DecodePair(int T, int X) {
    wide base;
    if (s_.newdosflag != 0) {
      // Lump 0 is logical sector 0, or on a DMK file read by the rules for
      // other tools' files the first sector of the marker's track.
      base = Checked16(static_cast<wide>(T) * s_.spl + s_.dmkOtherTools.lumpBase);
      s_.spg = 5;
    } else {
      if (T >= s_.tracks) Fail(FailureKind::ExtentBeyondDisk, "extent on track " + std::to_string(T) + ", beyond the image's last track", T);
      base = s_.trkstartsec.at(T);
      int perSide = s_.secpertrk.at(T);
      if (perSide == 10) s_.spg = 5;
      if (perSide == 18) s_.spg = 6;
    }
    int granule = (X & 0xE0) / 32;
    int granules = (X & 0x1F) + 1;
    int16 first = Checked16(base + granule * static_cast<wide>(s_.spg));
    int16 last = Checked16(static_cast<wide>(first) + granules * static_cast<wide>(s_.spg) - 1);
    s_.extents.at(slots_) = first;
    s_.extents.at(slots_ + 1) = last;
    slots_ += 2;
  }

  State& s_;
  int slots_ = 0;
};

// The extraction's walk: the entry in `slot` of directory sector `dirsec`,
// its extents, then each sector of the file up to the record count,
// located (or with `locate` false not even split) and `visit`ed with its
// logical number; only the first `sectorLimit` when that is not negative.  `named` is called
// with the entry's position once it is found.  With salvage on, a sector
// that cannot be read is handed to `missing` instead.
template <class Named, class Visit, class Missing>
void WalkEntry(State& s, Window* w, int16 dirsec, wide slot, bool locate, int sectorLimit, Named named, Visit visit,
               Missing missing) {
  s.dirsec = dirsec;
  LocateLogical(s, w, s.dirsec);
  s.fpa += static_cast<double>(kEntrySize) * static_cast<double>(slot);
  const double entry = s.fpa;
  named(entry);

  const int records = StoredRecordCount(s.diskbuf, entry);
  if (records > INT16_MAX) Fail(FailureKind::CountBeyond32767, "record count beyond 32767", records);

  ExtentList extents(s);
  double mark = extents.Decode(entry + kEntryExtents, true);
  if (s.diskbuf.at(mark) == kLink) {
    int location = s.diskbuf.at(mark + 1);
    s.dirsec = Checked16(static_cast<wide>(s.dirstartsec) + 2 + (location & 0x1F));
    LocateLogical(s, w, s.dirsec);
    extents.Decode(s.fpa + kEntrySize * ((location & 0xE0) / 32) + kEntryExtents, false);
  }

  int copied = 0;
  for (int e = 0; e < extents.count(); ++e) {
    const int16 first = s.extents.at(2 * e), last = s.extents.at(2 * e + 1);
    for (int sector = first; sector <= last; ++sector) {
      if (locate && s.salvage.on) {
        if (LocateIfReadable(s, w, sector))
          visit(sector);
        else
          missing(sector);
        if (++copied == records || copied == sectorLimit) return;
        continue;
      }
      if (sector < 0 || sector >= s.sectorcount)
        Fail(FailureKind::SectorBeyondDisk, "sector " + std::to_string(sector) + " lies beyond the image's last sector", sector);
      if (locate) LocateLogical(s, w, static_cast<int16>(sector));
      visit(sector);
      if (++copied == records || copied == sectorLimit) return;
    }
  }
}

}  // namespace

void VisitEntrySectors(State& s, int16 sector, wide slot, const std::function<void(int32)>& visit) {
  if (s.cpm) return;  // its records are not sectors of the locator (CheckCpmRecord)
  if (s.dir48flag == 1) return VisitLayout48Sectors(s, sector, slot, visit);
  WalkEntry(s, nullptr, sector, slot, false, -1, [](double) {}, visit, [](int) {});
}

void CopyFileData(State& s, Window& w, int sectorLimit) {
  s.unsoundcopied = 0;
  if (s.cpm) return CopyCpmFile(s, sectorLimit);
  if (s.dir48flag == 1) return CopyLayout48File(s, w, sectorLimit);
  s.fpb = 0;
  s.salvage.filled.clear();
  const int16 dirsec = Checked16(WholeNumber(s.secnum));
  WalkEntry(
      s, &w, dirsec, s.List2.ItemData(s.List1.ListIndex), true, sectorLimit,
      [&s](double entry) { s.Copyfilename = StoredFileName(s.diskbuf, entry); },
      [&s](int32) {
        if (SearchSoundness(s) != Soundness::Sound) s.unsoundcopied = Checked32(s.unsoundcopied + 1);
        const std::uint8_t* from = s.diskbuf.range(s.fpa, 256);
        std::uint8_t* to = s.filebuf.range(s.fpb, 256);
        std::copy(from, from + 256, to);
        s.fpa += 256;
        s.fpb += 256;
      },
      [&s](int sector) {
        std::uint8_t* to = s.filebuf.range(s.fpb, 256);
        std::fill(to, to + 256, kSalvageFill);
        s.fpb += 256;
        s.salvage.filled.push_back(sector);
      });
  s.Filename = s.Copyfilename;
}

}  // namespace vorlip
