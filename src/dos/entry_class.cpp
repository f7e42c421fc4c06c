/*
 * Classes a listed directory record and counts how many of its file's sectors are not sound. The
 * calls that take a listed entry go through Check, which hands CP/M records to CheckCpmRecord and
 * otherwise reads the entry's bytes, classes them, then walks the sectors with VisitEntrySectors.
 * Reading and walking move fields of the shared State, so KeptFields puts them back. A
 * RunTimeFailure on the way is caught and gives Implausible.
 */
#include "dos/entry_class.h"

#include <algorithm>

#include "dos/dos.h"
#include "dos/cpm/cpm_reading.h"
#include "dos/layout48.h"
#include "image/image.h"
#include "image/kept_locator_fields.h"

namespace vorlip {

namespace {

constexpr int kInUse = 0x10;
constexpr int kExtensionRecord = 0x80;

bool Printable(int byte) { return byte >= 0x20 && byte <= 0x7E; }

// The fields the walk over an entry's sectors moves, put back when it ends.
class KeptFields {
 public:
  explicit KeptFields(State& s) : s_(s), locator_(s), spg_(s.spg), extents_(s.extents), dirsec_(s.dirsec) {}
  ~KeptFields() {
    s_.spg = spg_;
    s_.extents = extents_;
    s_.dirsec = dirsec_;
  }
  // A copy would write the saved values back a second time when it is destroyed.
  KeptFields(const KeptFields&) = delete;
  KeptFields& operator=(const KeptFields&) = delete;

 private:
  State& s_;
  KeptLocatorFields locator_;
  int16 spg_;
  FixedTable<int16, kExtentTableSize> extents_;
  int16 dirsec_;
};

// The entry's status byte and name bytes, located as the extraction
// locates them; false when the entry cannot be read.
bool ReadEntryBytes(State& s, std::int32_t sector, std::int32_t slot, int& status, std::uint8_t (&name)[11],
                    int& records) {
  if (s.dir48flag == 1) {
    const Layout48Entry e = ReadLayout48Entry(s, nullptr, sector, slot);
    status = e.status;
    // fpa is used as ReadLayout48Entry leaves it, so this must follow that call.
    const double entry = s.fpa + kLayout48EntrySize * static_cast<double>(slot);
    const std::uint8_t* bytes = s.diskbuf.range(entry + kEntryName, 11);
    std::copy(bytes, bytes + 11, name);
    records = e.WholeSectors();
    return true;
  }
  SplitLogicalSector(s, Checked16(sector));
  FindSectorQuietly(s);
  const SectorAnswer answer = SearchAnswer(s);
  // A sector that is found but has no mark counts as unreadable here.
  if (!answer.found || answer.mark == SectorMark::None) return false;
  const double entry = s.fpa + static_cast<double>(kEntrySize) * slot;
  const std::uint8_t* bytes = s.diskbuf.range(entry, kEntrySize);
  status = bytes[kEntryStatus];
  std::copy(bytes + kEntryName, bytes + kEntryName + 11, name);
  // Low byte first: bytes 0x2C 0x01 give 44 + 256 = 300.
  records = bytes[kEntryRecords] + 256 * bytes[kEntryRecords + 1];
  return true;
}

}  // namespace

const char* EntryClassName(EntryClass c) {
  switch (c) {
    case EntryClass::File: return "file";
    case EntryClass::Extension: return "extension";
    case EntryClass::Free: return "free";
    case EntryClass::Implausible: return "implausible";
    case EntryClass::Label: return "label";
    case EntryClass::DateStamp: return "date_stamp";
  }
  return "implausible";
}

EntryClass ClassByBytes(int status, const std::uint8_t* nameAndExtension, bool fortyEightByteEntries) {
  // The extension bit is tested first, so 0x90 is Extension although its in-use bit is set.
  if (!fortyEightByteEntries) {
    if (status & kExtensionRecord) return EntryClass::Extension;
    if (!(status & kInUse)) return EntryClass::Free;
  }
  // Printable accepts a blank, which may pad the rest of the name, so the first byte needs its own
  // test.
  if (nameAndExtension[0] == ' ') return EntryClass::Implausible;
  for (int i = 0; i < kEntryNameLength + kEntryExtensionLength; ++i)
    if (!Printable(nameAndExtension[i])) return EntryClass::Implausible;
  return EntryClass::File;
}

namespace {

EntryCheck Check(State& s, std::int32_t sector, std::int32_t slot, bool sound, const SoundnessMap* known) {
  if (s.cpm) {
    try {
      return CheckCpmRecord(s, sector);
    } catch (const RunTimeFailure&) {
      return EntryCheck{};
    }
  }
  // Declared outside the try, so the fields are restored after a caught failure too.
  KeptFields kept(s);
  EntryCheck check;
  try {
    int status = 0, records = 0;
    std::uint8_t name[11];
    if (!ReadEntryBytes(s, sector, slot, status, name, records)) return check;
    check.kind = ClassByBytes(status, name, s.dir48flag == 1);
    if (check.kind == EntryClass::Extension || check.kind == EntryClass::Free) return check;
    // The walk still runs after this, so an implausible record gets its sector counts as well.
    if (records > s.sectorcount) check.kind = EntryClass::Implausible;
    VisitEntrySectors(s, Checked16(sector), slot, [&](int32 logical) {
      ++check.sectors;
      if (!sound) return;
      std::optional<Soundness> v;
      // A negative number means the 48-byte layout, where the walk has already set the search
      // fields.
      if (known) v = logical >= 0 ? known->FindLogical(logical) : known->Find(s.TrkToFind, s.SideToFind, s.SecToFind);
      if (!v) {
        if (logical >= 0) SplitLogicalSector(s, Checked16(logical));
        FindSectorQuietly(s);
        v = SearchSoundness(s);
      }
      if (*v != Soundness::Sound) ++check.damaged;
    });
  } catch (const RunTimeFailure&) {
    // Sectors visited before the failure stay counted.
    check.kind = EntryClass::Implausible;
  }
  return check;
}

}  // namespace

EntryCheck CheckListedEntry(State& s, std::int32_t sector, std::int32_t slot, const SoundnessMap* known) {
  return Check(s, sector, slot, true, known);
}

EntryClass ClassOfListedEntry(State& s, std::int32_t sector, std::int32_t slot) {
  // The walk still runs without the soundness test, since extents that leave the disk also make a
  // record implausible.
  return Check(s, sector, slot, false, nullptr).kind;
}

bool ListsAFile(State& s) {
  for (int i = 0; i < s.List1.ListCount(); ++i)
    if (ClassOfListedEntry(s, s.List1.ItemData(i), s.List2.ItemData(i)) == EntryClass::File) return true;
  return false;
}

}  // namespace vorlip
