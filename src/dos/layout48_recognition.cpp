// Whether a disk holds the 48-byte-entry layout.  Every condition must hold:
// one side; the boot sector (track 0, sector F, F the lowest number there)
// begins 0xFE and names a directory track D with 1 <= D < tracks; side 0 of
// track D holds exactly sectors F to F+17; the allocation sector has bits 6
// and 7 clear for every track and 0x3F for track D; the sixteen entry
// sectors end in the same 16 printable bytes, not all blanks; at least one
// entry is in use and each in-use entry's index byte is its name hash.
// A disk of the 32-byte-entry family begins 0x00 and never passes.
#include <array>

#include "dos/layout48.h"
#include "image/formats.h"
#include "image/kept_locator_fields.h"

namespace vorlip {

namespace {

constexpr int kSignature = 240;  // bytes 240-255 of every entry sector

bool Printable(int byte) { return byte >= 0x20 && byte <= 0x7E; }

bool SignatureOk(const std::uint8_t* first) {
  bool blank = true;
  for (int i = 0; i < 16; ++i) {
    if (!Printable(first[i])) return false;
    if (first[i] != ' ') blank = false;
  }
  return !blank;
}

struct Found {
  int first = 0;
  int track = 0;
};

bool Test(State& s, Found& found) {
  if (s.sides != 1) return false;
  const int last = 255 - (kLayout48SectorsPerTrack - 1);
  int F = 0;
  while (F <= last && !FindLayout48Sector(s, nullptr, 0, F)) ++F;
  if (F > last) return false;
  const std::uint8_t* boot = s.diskbuf.range(s.fpa, kSectorSize);
  if (boot[0] != 0xFE) return false;
  const int D = boot[1];
  if (D < 1 || D >= s.tracks) return false;
  if (s.secpertrk.at(D) != kLayout48SectorsPerTrack) return false;

  std::array<const std::uint8_t*, kLayout48SectorsPerTrack> sector{};
  for (int k = 0; k < kLayout48SectorsPerTrack; ++k) {
    if (!FindLayout48Sector(s, nullptr, D, F + k)) return false;
    sector[static_cast<std::size_t>(k)] = s.diskbuf.range(s.fpa, kSectorSize);
  }

  const std::uint8_t* allocation = sector[0];
  for (int t = 0; t < s.tracks; ++t)
    if (allocation[t] & 0xC0) return false;
  if (allocation[D] != 0x3F) return false;

  const std::uint8_t* signature = sector[2] + kSignature;
  if (!SignatureOk(signature)) return false;
  const std::uint8_t* index = sector[1];
  int inUse = 0;
  for (int j = 0; j < kLayout48EntrySectors; ++j) {
    const std::uint8_t* entries = sector[static_cast<std::size_t>(2 + j)];
    for (int i = 0; i < 16; ++i)
      if (entries[kSignature + i] != signature[i]) return false;
    for (int k = 0; k < kLayout48EntriesPerSector; ++k) {
      const std::uint8_t* entry = entries + kLayout48EntrySize * k;
      if (!(entry[0] & 0x10)) continue;
      ++inUse;
      if (index[kLayout48EntriesPerSector * j + k] != Layout48NameHash(entry)) return false;
    }
  }
  if (inUse == 0) return false;
  found = {F, D};
  return true;
}

}  // namespace

bool RecogniseLayout48(State& s) {
  Found found;
  bool passed = false;
  {
    KeptLocatorFields keep(s);
    // The probes only look.  A sector the locator cannot even search on a
    // hostile image turns the disk down here: the ordinary reading that
    // follows must meet such an image exactly as it always has.
    try {
      passed = Test(s, found);
    } catch (const RunTimeFailure&) {
      passed = false;
    }
  }
  if (!passed) return false;
  s.dir48flag = 1;
  s.dir48track = static_cast<int16>(found.track);
  s.dir48first = static_cast<int16>(found.first);
  s.dirstartsec = s.trkstartsec.at(found.track);
  s.direndsec = Checked16(static_cast<wide>(s.dirstartsec) + kLayout48SectorsPerTrack - 1);
  return true;
}

}  // namespace vorlip
