// A file's kind from its first byte and, for text, every byte up to the
// text's end.
#include <array>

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

// Printable ASCII, CR, LF and TAB, by byte value.
constexpr std::array<bool, 256> kTextBytes = [] {
  std::array<bool, 256> text{};
  for (unsigned c = 0x20; c <= 0x7E; ++c) text[c] = true;
  text['\r'] = text['\n'] = text['\t'] = true;
  return text;
}();

bool IsTextByte(std::uint8_t c) { return kTextBytes[c]; }
bool IsPadding(std::uint8_t c) { return c == 0x00 || c == 0x1A; }

std::optional<FileKind> KindByFirstByte(std::uint8_t first) {
  if (first == 0xFF) return FileKind::Basic;
  if (first == 0x01 || first == 0x05) return FileKind::LoadModule;
  return std::nullopt;
}

}  // namespace

FileKind KindOfBytes(FileBytes bytes) {
  if (bytes.empty()) return FileKind::Empty;
  if (const std::optional<FileKind> kind = KindByFirstByte(bytes.front())) return *kind;
  // Text up to its end (TextEnd), in one pass: the first byte that is not
  // text either ends it or makes the file binary.
  std::size_t text = bytes.size();  // after the last byte that is not padding
  while (text > 0 && IsPadding(bytes[text - 1])) --text;
  const std::size_t lastSector = (bytes.size() - 1) / 256;
  std::size_t i = 0;
  for (const std::uint8_t c : bytes) {
    if (!IsTextByte(c)) {
      const bool ends = IsPadding(c) && (i >= text || i / 256 == lastSector);
      return ends && i > 0 ? FileKind::Text : FileKind::Binary;
    }
    ++i;
  }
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
    if (IsPadding(c)) {
      padding = true;
    } else if (padding || !IsTextByte(c)) {
      return FileKind::Binary;
    }
  }
  return std::nullopt;
}

}  // namespace vorlip
