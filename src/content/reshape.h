#pragma once
// A gathered file written as what it holds reads on this machine (a
// program's listing, text with LF line ends), or cut at the end its own
// structure gives: copy --text and --trim, and the window's "As Text".
#include <optional>
#include <string>

#include "content/content.h"
#include "state/state.h"

namespace vorlip {

// The kind as this disk's family reads it: the programs of the CP/M family
// (whose first bytes can look like this family's BASIC or load modules) are
// not read yet, and binary.
FileKind KindOnDisk(const State& s, FileKind kind);

struct Reshaping {
  bool text = false;  // a BASIC program as its listing, text as text
  bool trim = false;  // a load module cut after its transfer record, a program after its end mark
};

struct ReshapedFile {
  std::string writtenAs;   // "listing", "text", "trimmed", or "" when left as gathered
  std::string shapeError;  // why a file of a structure was left whole
};

// Reshapes filebuf[0 .. fpb-1] (and fpb) for `how`; `size` is the entry's
// exact size when known.  A file whose structure cannot be read is left
// whole, and the reason kept.
ReshapedFile ReshapeGathered(State& s, std::optional<long long> size, const Reshaping& how);

}  // namespace vorlip
