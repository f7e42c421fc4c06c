/*
 * Hides the system differences in program arguments and output streams behind two functions, each
 * with a Windows body and a plain one.
 */
#include "cli/platform.h"

#ifdef _WIN32
// windows.h first: shellapi.h builds on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#endif

namespace vorlip::cli {

#ifdef _WIN32

std::vector<std::string> ArgumentsAsText(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    // The length -1 makes the count include the closing NUL: "a.dsk" gives 6, so the string gets 5
    // characters and the NUL lands on its own terminator.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
    arguments.push_back(std::move(text));
  }
  LocalFree(wide);
  return arguments;
}

void WriteStandardStreamsAsBytes() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

#else

std::vector<std::string> ArgumentsAsText(int argc, char** argv) { return {argv, argv + argc}; }

void WriteStandardStreamsAsBytes() {}

#endif

}  // namespace vorlip::cli
