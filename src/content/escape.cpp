// Bytes as valid UTF-8 that keeps every byte.
#include "content/byte_view.h"
#include "content/content.h"

namespace vorlip {

std::string Escaped(std::string_view bytes, bool keepLineEnds) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == '\\') {
      out += "\\\\";
    } else if ((c >= 0x20 && c <= 0x7E) || (keepLineEnds && c == '\n')) {
      out += ch;
    } else {
      out += "\\x" + Hex2(c);
    }
  }
  return out;
}

}  // namespace vorlip
