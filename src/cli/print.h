#pragma once
// Writing to the terminal: results to standard output, problems to
// standard error with the program's name in front.
#include <string>

namespace vorlip::cli {

inline constexpr const char* kSelf = "vorlip-cli";

// Writes `text` to standard output as it is.
void Out(const std::string& text);

// Writes "vorlip-cli: LINE" and a line end to standard error.
void Err(const std::string& line);

}  // namespace vorlip::cli
