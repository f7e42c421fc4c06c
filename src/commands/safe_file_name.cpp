// Names made safe for the file systems users copy onto.
#include <string_view>

#include "commands/save_file.h"
#include "state/latin1.h"
#include "state/unicode_classes.h"

namespace vorlip {

namespace {

bool Unsafe(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;  // C0 controls and DEL
  return std::string_view("/\\:<>\"|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

// The length of the well-formed UTF-8 sequence of two to four bytes at
// `at` that is a C1 control or a format character, or 0.
std::size_t MaskedSequence(std::string_view utf8, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(utf8[at]);
  const std::size_t n = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || at + n > utf8.size()) return 0;
  char32_t code = n == 2 ? (lead & 0x1F) : n == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char t = static_cast<unsigned char>(utf8[at + k]);
    if ((t & 0xC0) != 0x80) return 0;
    code = (code << 6) | (t & 0x3F);
  }
  return IsControlCharacter(code) || IsFormatCharacter(code) ? n : 0;
}

unsigned char UpperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }

// A name whose part before the first point names a device on Windows, in
// any case: such a file cannot be made or opened there.
bool DeviceName(std::string_view utf8) {
  const std::string_view base = utf8.substr(0, utf8.find('.'));
  auto starts = [&](std::string_view device) {
    if (base.size() < device.size()) return false;
    for (std::size_t k = 0; k < device.size(); ++k)
      if (UpperAscii(static_cast<unsigned char>(base[k])) != static_cast<unsigned char>(device[k])) return false;
    return true;
  };
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
    if (base.size() == 3 && starts(device)) return true;
  if (!(starts("COM") || starts("LPT"))) return false;
  // Digits, and the superscripts one, two and three.
  const std::string_view n = base.substr(3);
  return (n.size() == 1 && n[0] >= '0' && n[0] <= '9') || n == "\xC2\xB9" || n == "\xC2\xB2" || n == "\xC2\xB3";
}

}  // namespace

std::string SafeNameFromUtf8(const std::string& utf8) {
  std::string out;
  if (DeviceName(utf8)) out.push_back('_');
  for (std::size_t k = 0; k < utf8.size(); ++k) {
    // Controls and format characters (a right-to-left override would show
    // the name reordered) as the ASCII controls are.
    if (const std::size_t n = MaskedSequence(utf8, k)) {
      out.push_back('_');
      k += n - 1;
    } else {
      out.push_back(Unsafe(static_cast<unsigned char>(utf8[k])) ? '_' : utf8[k]);
    }
  }
  if (out.empty() || out == "." || out == "..") out.assign(1, '_');
#ifdef _WIN32
  // Windows drops trailing points and blanks from a name.
  for (std::size_t k = out.size(); k-- > 0 && (out[k] == '.' || out[k] == ' ');) out[k] = '_';
#endif
  return out;
}

std::string SafeFileName(const std::string& latin1Name) {
  std::string utf8;
  for (unsigned char c : latin1Name) AppendLatin1AsUtf8(utf8, c);
  return SafeNameFromUtf8(utf8);
}

std::string SaveNameOf(const EntryFacts& facts) {
  const std::string name = SafeFileName(facts.fileName);
  return facts.folder.empty() ? name : facts.folder + "/" + name;
}

}  // namespace vorlip
