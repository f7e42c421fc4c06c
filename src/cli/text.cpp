#include "cli/text.h"

#include "state/latin1.h"

namespace vorlip::cli {

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

std::string Utf8FromLatin1(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size() + latin1.size() / 2);
  for (unsigned char c : latin1) AppendLatin1AsUtf8(out, c);
  return out;
}

std::string PrintableFromLatin1(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size() + latin1.size() / 2);
  for (unsigned char c : latin1) AppendLatin1AsUtf8(out, IsControl(c) ? '?' : c);
  return out;
}

std::string PrintableFromUtf8(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t k = 0; k < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[k]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    bool valid = length > 0 && k + length <= utf8.size();
    for (std::size_t i = 1; valid && i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(utf8[k + i]);
      valid = (c & 0xC0) == 0x80;
      code = (code << 6) | (c & 0x3F);
    }
    // Overlong forms and surrogates are no characters either.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kLeast[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!valid) {
      out += '?';
      ++k;
      continue;
    }
    if (code < 0x20 || (code >= 0x7F && code < 0xA0))
      out += '?';
    else
      out.append(utf8, k, length);
    k += length;
  }
  return out;
}

void AppendJsonString(std::string& out, const std::string& utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

int Utf8Length(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace vorlip::cli
