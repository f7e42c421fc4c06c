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

namespace {

bool IsTextByte(std::uint8_t c) { return (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == '\t'; }

std::optional<FileKind> KindByFirstByte(std::uint8_t first) {
  if (first == 0xFF) return FileKind::Basic;
  if (first == 0x01 || first == 0x05) return FileKind::LoadModule;
  return std::nullopt;
}

}  // namespace

FileKind KindOfBytes(FileBytes bytes) {
  if (bytes.empty()) return FileKind::Empty;
  if (const std::optional<FileKind> kind = KindByFirstByte(bytes.front())) return *kind;
  const std::size_t end = TextEnd(bytes);
  if (end == 0) return FileKind::Binary;
  for (const std::uint8_t c : bytes.first(end))
    if (!IsTextByte(c)) return FileKind::Binary;
  return FileKind::Text;
}

std::optional<FileKind> KindOfStart(FileBytes start) {
  if (start.empty()) return std::nullopt;
  if (const std::optional<FileKind> kind = KindByFirstByte(start.front())) return *kind;
  // Outside the last sector a 00 or 1A ends the text only when nothing but
  // padding follows it: a byte after it that is not padding puts it, and
  // everything up to that byte, inside the text.
  bool padding = false;
  for (const std::uint8_t c : start) {
    if (c == 0x00 || c == 0x1A) {
      padding = true;
    } else if (padding || !IsTextByte(c)) {
      return FileKind::Binary;
    }
  }
  return std::nullopt;
}

}  // namespace vorlip
