/*
 * Both functions write by length, so a NUL inside the text does not cut it short.
 */
#include "cli/print.h"

#include <cstdio>

namespace vorlip::cli {

void Out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void Err(const std::string& line) {
  std::string l = std::string(kSelf) + ": " + line + "\n";
  std::fwrite(l.data(), 1, l.size(), stderr);
}

}  // namespace vorlip::cli
