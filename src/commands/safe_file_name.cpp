// Names from the image made safe for the file systems users copy onto.
#include <string_view>

#include "state/latin1.h"
#include "commands/save_file.h"

namespace vorlip {

namespace {

bool Unsafe(unsigned char c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // C0, DEL and C1 controls
  return std::string_view("/\\:<>\"|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

unsigned char UpperAscii(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }

// A name whose part before the first point names a device on Windows, in
// any case: such a file cannot be made or opened there.
bool DeviceName(const std::string& latin1Name) {
  const std::string_view base = std::string_view(latin1Name).substr(0, latin1Name.find('.'));
  auto is = [&](std::string_view device) {
    if (base.size() < device.size()) return false;
    for (std::size_t k = 0; k < device.size(); ++k)
      if (UpperAscii(static_cast<unsigned char>(base[k])) != static_cast<unsigned char>(device[k])) return false;
    return true;
  };
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
    if (base.size() == 3 && is(device)) return true;
  if (base.size() != 4 || !(is("COM") || is("LPT"))) return false;
  // Digits, and the superscripts one, two and three.
  const unsigned char n = static_cast<unsigned char>(base[3]);
  return (n >= '0' && n <= '9') || n == 0xB9 || n == 0xB2 || n == 0xB3;
}

}  // namespace

std::string SafeFileName(const std::string& latin1Name) {
  std::string out;
  if (DeviceName(latin1Name)) out.push_back('_');
  for (unsigned char c : latin1Name) AppendLatin1AsUtf8(out, Unsafe(c) ? '_' : c);
  if (out.empty() || out == "." || out == "..") out.assign(1, '_');
#ifdef _WIN32
  // Windows drops trailing points and blanks from a name.
  for (std::size_t k = out.size(); k-- > 0 && (out[k] == '.' || out[k] == ' ');) out[k] = '_';
#endif
  return out;
}

}  // namespace vorlip
