#pragma once
// How an ENTRY operand names a listed entry: by its index as `dir` prints
// it, by its name as the window shows it (NAME/EXT), or by the name of the
// file a copy writes (NAME.EXT), in any case.  On a CP/M disk a name may
// carry its user (1:NAME.EXT); without one it names the file of user 0
// where several users have the name.
#include <optional>
#include <string>
#include <vector>

#include "state/state.h"

namespace vorlip::cli {

// The names of the listed entry at list index `index` that an operand may
// give, as UTF-8: NAME/EXT, the save name, and NAME.EXT (NAME alone for a
// blank extension).
std::vector<std::string> EntryNameForms(State& s, int index);

// The list index `want` names, or nothing with `problem` saying why: no such
// index, no such name (with the closest listed names: "did you mean
// README/TXT?"), or a name several entries have.  A name given in the case
// the entry has wins over the same name in another case.
std::optional<int> FindEntry(State& s, const std::string& want, std::string& problem);

}  // namespace vorlip::cli
