#pragma once
// copy --text and --trim: a file written as what it holds reads on this
// machine (a program's listing, text with LF line ends), or cut at the end
// its own structure gives.
#include "commands/commands.h"

namespace vorlip::cli {

struct ContentChoice {
  bool text = false;  // a BASIC program as its listing, text as text
  bool trim = false;  // a load module cut after its transfer record, a program after its end mark
  bool Any() const { return text || trim; }
};

// The reshaping of CopyOptions for `choice`.  A file whose structure cannot
// be read is left whole, and the reason kept for the report.
CopyOptions::Reshaped Reshape(State& s, std::optional<long long> size, const ContentChoice& choice);

}  // namespace vorlip::cli
