// The layout of `hexdump -C`.
#include "content/byte_view.h"
#include "content/content.h"

namespace vorlip {
namespace {

// Both the step from line to line and the length of the comparison with the line before.
constexpr wide kPerLine = 16;

std::string Offset(wide offset) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(8, '0');
  // Fills from the right and stops when nothing is left, so 0x1A0 gives "000001a0"; digits beyond
  // the eighth are dropped.
  for (int i = 7; i >= 0 && offset > 0; --i, offset >>= 4) out[static_cast<std::size_t>(i)] = kDigits[offset & 0xF];
  return out;
}

}  // namespace

std::string HexDump(FileBytes bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const ByteView b(bytes);
  std::string out;
  bool starred = false;
  for (wide line = 0; line < b.size(); line += kPerLine) {
    const wide count = std::min(kPerLine, b.size() - line);
    // A full line the same as the one before it shows as one "*".
    if (count == kPerLine && line > 0 && b.String(line, kPerLine) == b.String(line - kPerLine, kPerLine)) {
      // Only the first repeat of a run writes the star; the next differing line clears the flag.
      if (!starred) out += "*\n";
      starred = true;
      continue;
    }
    starred = false;
    std::string hex, chars;
    for (wide i = 0; i < kPerLine; ++i) {
      if (i == 8) hex += ' ';
      if (i < count) {
        const std::uint8_t c = b.at(line + i);
        hex += kDigits[c >> 4];
        hex += kDigits[c & 0xF];
        hex += ' ';
        chars += (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '.';
      } else {
        // Three spaces stand for each absent byte, so the character column of a short last line
        // still lines up.
        hex += "   ";
      }
    }
    out += Offset(line) + "  " + hex + " |" + chars + "|\n";
  }
  // The closing offset is the total size, which also shows where a starred run at the end stops.
  // Empty input gives empty text.
  if (b.size() > 0) out += Offset(b.size()) + "\n";
  return out;
}

}  // namespace vorlip
