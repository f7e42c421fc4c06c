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
  // Fewer than two sectors gathered, or a size that ends in them: that is
  // the whole file.  Otherwise the sectors before the one the size ends in
  // (the first, when the size is not known) are not the last.
  constexpr std::size_t kStart = 2 * 256;
  const EntryBytes start = ReadEntryBytes(s, index, 2, size);
  if (!start.read) return std::nullopt;
  const std::size_t exact = start.ExactLength();
  const bool sized = start.size && *start.size > 0;
  if (start.bytes.size() < kStart || (sized && *start.size <= static_cast<long long>(kStart)))
    return KindOnDisk(s, KindOfBytes(FileBytes(start.bytes).first(exact)));
  const std::size_t notLast = sized ? kStart : 256;
  if (const std::optional<FileKind> kind = KindOfStart(FileBytes(start.bytes).first(notLast))) return KindOnDisk(s, *kind);
  const EntryBytes entry = ReadEntryBytes(s, index, -1, size);
  if (!entry.read) return std::nullopt;
  return KindOnDisk(s, KindOfBytes(FileBytes(entry.bytes).first(entry.ExactLength())));
}

}  // namespace vorlip::cli
