#pragma once
// Which entries `copy` copies: --all, or the ENTRY operands as indexes or
// shown names.
#include <optional>
#include <vector>

#include "cli/arguments.h"
#include "state/state.h"

namespace vorlip::cli {

// The list indexes the ENTRY operands name, in the order given, or nothing
// after reporting why one of them names no single entry.
std::optional<std::vector<int>> SelectEntries(const State& s, const Arguments& a);

}  // namespace vorlip::cli
