// Text with the disk's line ends: CR, or CR LF, ended by 00 or 1A and the
// padding of its last sector.
#include "content/byte_view.h"
#include "content/content.h"

namespace vorlip {
namespace {

constexpr wide kSector = 256;

bool IsPadding(std::uint8_t c) { return c == 0x00 || c == 0x1A; }

}  // namespace

std::size_t TextEnd(FileBytes bytes) {
  const ByteView b(bytes);
  wide lastText = -1;  // the last byte that is not padding
  for (wide i = b.size() - 1; i >= 0 && lastText < 0; --i)
    if (!IsPadding(b.at(i))) lastText = i;
  const wide lastSector = (b.size() - 1) / kSector;
  for (wide i = 0; i < b.size(); ++i)
    if (IsPadding(b.at(i)) && (i > lastText || i / kSector == lastSector)) return static_cast<std::size_t>(i);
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
