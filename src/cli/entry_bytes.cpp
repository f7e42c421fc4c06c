/*
 * Gathers an entry through the same CopyFileData step a copy uses, then takes the bytes out of the
 * shared buffer in State. EntryKind calls ReadEntryBytes once for two sectors and again for the
 * whole file when those do not decide. The selection is put back, but s.secnum stays changed.
 */
#include "cli/entry_bytes.h"

#include "cli/console_window.h"
#include "dos/dos.h"

namespace vorlip::cli {

EntryBytes ReadEntryBytes(State& s, int index, int sectorLimit, std::optional<std::optional<long long>> size) {
  EntryBytes out;
  const int selected = s.List1.ListIndex;
  ConsoleWindow quiet("", "", false, false);
  try {
    s.List1.ListIndex = index;
    s.secnum = s.List1.ItemData(index);
    if (s.secnum < s.dirstartsec || s.secnum > s.direndsec)
      Fail(FailureKind::EntryBeyondDirectory, "the entry lies outside the directory");
    CopyFileData(s, quiet, sectorLimit);
    const std::uint8_t* from = s.filebuf.range(0, WholeNumber(s.fpb));
    out.bytes.assign(from, from + WholeNumber(s.fpb));
    out.read = true;
    // The outer optional says whether the caller already looked: an empty inner value means "not
    // known" and starts no second lookup.
    if (size) {
      out.size = *size;
    } else {
      const std::int32_t sector = s.List1.ItemData(index), slot = s.List2.ItemData(index);
      if (std::optional<EntryFacts> facts = ListedEntryFacts(s, sector, slot)) out.size = facts->size;
    }
  } catch (const RunTimeFailure& failure) {
    out.read = false;
    out.bytes.clear();
    out.error = failure.what();
    out.failureKind = failure.kind();
  }
  s.List1.ListIndex = selected;
  return out;
}

std::optional<FileKind> EntryKind(State& s, int index, std::optional<long long> size) {
  // Two sectors gathered, and the file longer than one: the first sector is
  // not its last.
  // Fewer than two gathered: that is the whole file.
  const EntryBytes start = ReadEntryBytes(s, index, 2, size);
  if (!start.read) return std::nullopt;
  if (start.bytes.size() < 2 * 256) return KindOfBytes(FileBytes(start.bytes).first(start.ExactLength()));
  // With 512 bytes gathered and an exact size of 200, the first sector is also the last, so this
  // test fails and the whole file is read.
  if (start.ExactLength() > 256)
    if (const std::optional<FileKind> kind = KindOfStart(FileBytes(start.bytes).first(256))) return kind;
  const EntryBytes entry = ReadEntryBytes(s, index, -1, size);
  if (!entry.read) return std::nullopt;
  return KindOfBytes(FileBytes(entry.bytes).first(entry.ExactLength()));
}

}  // namespace vorlip::cli
