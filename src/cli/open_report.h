#pragma once
// What the Open command of one image has to say on standard error, one line
// per problem, each "vorlip-cli: IMAGE: ...".
#include <string>
#include <vector>

#include "cli/console_window.h"
#include "commands/commands.h"
#include "state/state.h"

namespace vorlip::cli {

// For an image listed fully or rejected, its message boxes (those no line
// of ours explains), one line each; for any other, one line with what
// became of it and why in plain words.  `w` was made without echo.
void ReportOpen(const State& s, const std::string& image, const OpenResult& r, const ConsoleWindow& w);
// The same lines, without the program's name, for printing later.
std::vector<std::string> OpenProblems(const State& s, const std::string& image, const OpenResult& r,
                                      const ConsoleWindow& w);

// The outcomes `dir` counts as listed: fully, or in part.
bool WasListed(const OpenResult& r);

}  // namespace vorlip::cli
