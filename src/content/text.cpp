// Text with the disk's line ends: CR, or CR LF, ended by 00 or 1A and the
// padding of its last sector.
#include "content/byte_view.h"
#include "content/content.h"

namespace vorlip {
namespace {

constexpr std::size_t kSector = 256;

bool IsPadding(std::uint8_t c) { return c == 0x00 || c == 0x1A; }

}  // namespace

std::size_t TextEnd(FileBytes bytes) {
  // The last byte that is not padding; every byte after it is.
  std::size_t text = bytes.size();
  while (text > 0 && IsPadding(bytes[text - 1])) --text;
  const std::size_t lastSector = bytes.empty() ? 0 : (bytes.size() - 1) / kSector;
  std::size_t i = 0;
  for (const std::uint8_t c : bytes) {
    if (IsPadding(c) && (i >= text || i / kSector == lastSector)) return i;
    ++i;
  }
  return bytes.size();
}

TextContent ReadText(FileBytes bytes) {
  const ByteView b(bytes);
  TextContent t;
  t.end = TextEnd(bytes);
  const wide end = static_cast<wide>(t.end);
  t.text.reserve(t.end);
  for (wide i = 0; i < end; ++i) {
    const std::uint8_t c = b.at(i);
    if (c == '\r') {
      t.text += '\n';
      if (i + 1 < end && b.at(i + 1) == '\n') ++i;
    } else {
      t.text += static_cast<char>(c);
    }
  }
  return t;
}

}  // namespace vorlip
