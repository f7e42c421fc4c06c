#pragma once
// File names as the record and the Window interface carry them (text) and as
// the file system takes them (std::filesystem::path).  The text is the bytes
// the system uses for names on POSIX systems, and UTF-8 on Windows, whose
// names are wide characters; there separators are written as '/'.
#include <cstdio>
#include <filesystem>
#include <string>

namespace vorlip {

std::filesystem::path PathFromText(const std::string& text);
std::string TextFromPath(const std::filesystem::path& path);

// std::fopen for a path, with its wide name on Windows.
std::FILE* OpenStdioFile(const std::filesystem::path& path, const char* mode);

}  // namespace vorlip
