// A file's kind from its first byte and, for text, every byte up to the
// text's end.
#include "content/byte_view.h"
#include "content/content.h"

namespace vorlip {

const char* KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Empty: return "empty";
    case FileKind::Basic: return "basic";
    case FileKind::LoadModule: return "load-module";
    case FileKind::Text: return "text";
    case FileKind::Binary: return "binary";
  }
  return "binary";
}

FileKind KindOfBytes(FileBytes bytes) {
  if (bytes.empty()) return FileKind::Empty;
  const std::uint8_t first = bytes.front();
  if (first == 0xFF) return FileKind::Basic;
  if (first == 0x01 || first == 0x05) return FileKind::LoadModule;
  const std::size_t end = TextEnd(bytes);
  if (end == 0) return FileKind::Binary;
  for (const std::uint8_t c : bytes.first(end))
    if (!((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == '\t')) return FileKind::Binary;
  return FileKind::Text;
}

}  // namespace vorlip
