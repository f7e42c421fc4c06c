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
