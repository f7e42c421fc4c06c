#pragma once
// Image bytes are Latin-1: each byte is the character of the same code.
#include <string>

namespace vorlip {

// Appends the UTF-8 form of the Latin-1 character `c`.
inline void AppendLatin1AsUtf8(std::string& out, unsigned char c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace vorlip
