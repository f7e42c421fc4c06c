#pragma once
// Which entries `copy` copies: --all, or the ENTRY operands (see
// entry_names.h).
#include <optional>
#include <vector>

#include "cli/arguments.h"
#include "state/state.h"

namespace vorlip::cli {

// The list indexes the ENTRY operands name, in the order given, or nothing
// after reporting, for each that names no single entry, why.
std::optional<std::vector<int>> SelectEntries(State& s, const Arguments& a);

}  // namespace vorlip::cli
