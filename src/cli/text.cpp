/*
 * Turns bytes into UTF-8 for the terminal or for JSON, and measures text. PrintableFromUtf8 and
 * ValidUtf8 share one walk, ForEachCharacter, which hands a callback either a well-formed sequence
 * or word of a stray byte; they differ only in what they put in its place. Latin-1 input needs no
 * such walk, as each byte is a character. AppendJsonString escapes but does not validate, so bytes
 * that may not be UTF-8 have to go through ValidUtf8 first.
 */
#include "cli/text.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "state/latin1.h"
#include "state/unicode_classes.h"

namespace vorlip::cli {

namespace {

// Line breaks and tabs are control characters too, so a printable text stays on one line.
bool Masked(char32_t c) { return IsControlCharacter(c) || IsFormatCharacter(c); }

// The code point of a well-formed UTF-8 sequence.
char32_t CodePoint(std::string_view c) {
  const unsigned char lead = static_cast<unsigned char>(c[0]);
  // The lead byte gives its low 7, 5, 4 or 3 bits, each later byte six more: C3 A9 gives 3, then 3
  // << 6 | 0x29 = 0xE9. Nothing is checked here; the sequence must have passed SequenceLength.
  char32_t code = c.size() == 1 ? lead : c.size() == 2 ? (lead & 0x1F) : c.size() == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t k = 1; k < c.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(c[k]) & 0x3F);
  return code;
}

// Length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t SequenceLength(const std::string& s, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(s[at]);
  // A byte from 80 to BF can only continue a sequence, so as a first byte it gets 0.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of the string is refused before its missing bytes are read.
  if (n == 0 || at + n > s.size()) return 0;
  unsigned long code = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[at + k]);
    if ((t & 0xC0) != 0x80) return 0;
    code = (code << 6) | (t & 0x3F);
  }
  // The least code point that needs n bytes, indexed by n. It refuses overlong forms: C0 AF
  // decodes to 0x2F, below 0x80. Surrogates and values above 0x10FFFF are refused with them.
  static constexpr unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// Each character of `bytes` or, where they are not UTF-8, each byte.
template <class Emit>
void ForEachCharacter(const std::string& bytes, Emit emit) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = SequenceLength(bytes, i);
    emit(n ? std::string_view(bytes).substr(i, n) : std::string_view(), n != 0);
    // After a bad byte the walk moves on by one only, so E2 41 gives one bad byte and then a whole
    // "A".
    i += n ? n : 1;
  }
}

}  // namespace

std::string PrintableFromUtf8(const std::string& bytes) {
  std::string out;
  ForEachCharacter(bytes, [&](std::string_view c, bool valid) {
    // `valid` has to be tested first: for a bad byte `c` is empty, and CodePoint reads c[0].
    if (!valid || Masked(CodePoint(c)))
      out += '?';
    else
      out += c;
  });
  return out;
}

std::string ValidUtf8(const std::string& bytes) {
  std::string out;
  ForEachCharacter(bytes, [&](std::string_view c, bool valid) {
    if (valid)
      out += c;
    else
      out += "\xEF\xBF\xBD";
  });
  return out;
}

std::string Utf8FromLatin1(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size() + latin1.size() / 2);
  for (unsigned char c : latin1) AppendLatin1AsUtf8(out, c);
  return out;
}

std::string PrintableFromLatin1(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size() + latin1.size() / 2);
  for (unsigned char c : latin1) AppendLatin1AsUtf8(out, Masked(c) ? '?' : c);
  return out;
}

void AppendJsonString(std::string& out, const std::string& utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // U+0085, U+2028 and U+2029 end a line for many readers of lines: as
    // escapes, an object stays on its one line.
    const auto next = [&](std::size_t k) { return i + k < utf8.size() ? static_cast<unsigned char>(utf8[i + k]) : 0; };
    // next() gives 0 past the end, so a sequence cut short matches neither test and its bytes are
    // copied as they are.
    if (c == 0xC2 && next(1) == 0x85) {
      out += "\\u0085";
      i += 1;
      continue;
    }
    if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
      out += next(2) == 0xA8 ? "\\u2028" : "\\u2029";
      // Skips the two continuation bytes; the loop's own step skips the lead byte.
      i += 2;
      continue;
    }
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
  // Every byte but a continuation byte starts a character: C3 A9 41 counts 2.
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::size_t EditDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the fewest edits from the first i bytes of `a` to the first j of `b`; the first row
  // and column are pure insertions and deletions.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A swapped pair costs one edit on top of what precedes both bytes: "dri" to "dir" is 1,
      // where replacements alone would make it 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace vorlip::cli
