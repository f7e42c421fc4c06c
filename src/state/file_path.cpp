/*
 * Converts file names between text and paths and opens stdio files, with one set of functions for
 * Windows and one for other systems, where the text is taken unconverted.
 */
#include "state/file_path.h"

namespace vorlip {

#ifdef _WIN32

std::filesystem::path PathFromText(const std::string& text) {
  // The char8_t string makes path read the bytes as UTF-8; a plain string would be taken in the
  // system code page.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string TextFromPath(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

std::FILE* OpenStdioFile(const std::filesystem::path& path, const char* mode) {
  std::wstring wideMode;
  for (const char* c = mode; *c; ++c) wideMode += static_cast<wchar_t>(*c);
  return _wfopen(path.c_str(), wideMode.c_str());
}

#else

std::filesystem::path PathFromText(const std::string& text) { return std::filesystem::path(text); }

std::string TextFromPath(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenStdioFile(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

#endif

}  // namespace vorlip
