#pragma once
// Shell-style patterns for entry names, in any case: * (any run of
// characters), ? (any one), [...] (one of a set or range; [!...] or [^...]
// one not in it), \ before a character to take it as it is.
#include <string>

namespace vorlip::cli {

// True when all of `name` matches `pattern`; letters A-Z match in either
// case.  A [ without its ] stands for itself.
bool MatchesPattern(const std::string& pattern, const std::string& name);

// What is wrong with `pattern` as the PATTERN of find, in plain words; ""
// when nothing is.  An empty pattern matches no name, and a [ that no ]
// closes is almost always a mistake.
std::string PatternProblem(const std::string& pattern);

}  // namespace vorlip::cli
