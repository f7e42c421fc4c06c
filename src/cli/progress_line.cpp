/*
 * Keeps one status line on standard error, rewritten by Show and wiped by Clear or the destructor.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <cstdio>

#include "cli/text.h"
#include "state/file_path.h"

namespace vorlip::cli {

Progress::Progress(std::size_t total) : total_(total), on_(total > 1 && ::isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() { Clear(); }

void Progress::Show(std::size_t n, const std::string& image) {
  if (!on_) return;
  // The return to column one overwrites the old line, and the escape at the end erases what a
  // longer name left behind.
  std::string line = "\r[" + std::to_string(n) + "/" + std::to_string(total_) + "] " +
                     PrintableFromUtf8(TextFromPath(PathFromText(image).filename())) + "\033[K";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace vorlip::cli
