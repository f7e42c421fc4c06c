#include "commands/name_claims.h"

namespace vorlip {

// ASCII letters, and the Latin-1 letters that a name from an image can
// bring (U+00E0 to U+00FE but U+00F7, in UTF-8), as capitals.
std::string FoldedName(const std::string& name) {
  std::string out = name;
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 0x20);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) out[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    }
  }
  return out;
}

std::string NameClaims::Claim(const std::string& wanted, bool beforeExtension) {
  const std::string folded = FoldedName(wanted);
  if (taken_.insert(folded).second) return wanted;
  const std::size_t dot = beforeExtension ? wanted.rfind('.') : std::string::npos;
  const std::string stem = dot == std::string::npos ? wanted : wanted.substr(0, dot);
  const std::string tail = dot == std::string::npos ? "" : wanted.substr(dot);
  // Every number below the one remembered is taken already: names are never
  // given back.
  long long& n = next_.try_emplace(folded, 2).first->second;
  for (;; ++n) {
    std::string candidate = stem + "~" + std::to_string(n) + tail;
    if (taken_.insert(FoldedName(candidate)).second) {
      ++n;
      return candidate;
    }
  }
}

}  // namespace vorlip
