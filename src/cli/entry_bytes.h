#pragma once
// The bytes of a listed entry's file, gathered as a copy gathers them but
// kept in memory, for the readers of what a file holds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/reshape.h"
#include "state/failure.h"
#include "state/state.h"

namespace vorlip::cli {

struct EntryBytes {
  bool read = false;
  std::string error;  // not read: the run-time failure's text
  FailureKind failureKind = FailureKind::Other;
  std::vector<std::uint8_t> bytes;  // whole sectors, as a copy gathers them
  std::optional<long long> size;    // the entry's exact size, when its entry says it

  // The bytes up to the exact size (all of them when it is not known, 0 or
  // longer than what was gathered: see vorlip::ExactLength).
  std::size_t ExactLength() const { return vorlip::ExactLength(bytes.size(), size); }
};

// Gathers the file of the listed entry at list index `index` (only its first
// `sectorLimit` sectors when that is not negative); no message box is shown
// and the selection is left as it was.  The exact size is looked up unless
// `size` gives it already.  (KindOnDisk, the kind as the disk's family reads
// it, is content/reshape.h's.)

EntryBytes ReadEntryBytes(State& s, int index, int sectorLimit = -1,
                          std::optional<std::optional<long long>> size = std::nullopt);

// The kind of that file, from its bytes up to its exact size; empty when
// they cannot be read.  Its first sectors are read first, and the whole file
// only when they do not decide (text so far); a file whose later sectors
// cannot be read has the kind of its first ones.
// `size`: the entry's exact size as its facts gave it (empty: not known).
std::optional<FileKind> EntryKind(State& s, int index, std::optional<long long> size);

}  // namespace vorlip::cli
