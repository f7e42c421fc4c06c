// Text with the disk's line ends: CR, CR LF or 8D, its sectors' tails
// padded with 00, ended by 00 or 1A and the padding of its last sector.
#include <algorithm>

#include "content/byte_view.h"
#include "content/content.h"
#include "content/text_bytes.h"

namespace vorlip {

using namespace text_bytes;

std::size_t TextEnd(FileBytes bytes) {
  // The last byte that is not padding; every byte after it is.
  std::size_t text = bytes.size();
  while (text > 0 && IsPadding(bytes[text - 1])) --text;
  const std::size_t lastSector = bytes.empty() ? 0 : (bytes.size() - 1) / kSector;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t c = bytes[i];
    if (!IsPadding(c)) continue;
    if (i >= text || i / kSector == lastSector) return i;
    // The rest of a run of 00 lies before the text's last byte and in the
    // same sector: none of it ends the text.
    if (c == 0x00) i = ZeroRunAt(bytes, i).end - 1;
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
    if (c == '\r' || c == kSoftLineEnd) {
      t.text += '\n';
      if (i + 1 < end && b.at(i + 1) == '\n') ++i;
    } else if (c == 0x00) {
      const ZeroRun run = ZeroRunAt(bytes, static_cast<std::size_t>(i));
      const wide stop = std::min(static_cast<wide>(run.end), end);
      if (!run.tail) t.text.append(static_cast<std::size_t>(stop - i), '\0');
      i = stop - 1;
    } else {
      t.text += static_cast<char>(c);
    }
  }
  return t;
}

}  // namespace vorlip
