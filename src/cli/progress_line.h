#pragma once
// The progress line of a command over many images (extract, audit):
// "[12/480] name.dsk" on standard error, rewritten in place; only when
// standard error is a terminal and there is more than one image.
#include <cstddef>
#include <string>

namespace vorlip::cli {

class Progress {
 public:
  explicit Progress(std::size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Show(std::size_t n, const std::string& image);
  // Wipes the line before anything else is printed.
  void Clear();

 private:
  std::size_t total_;
  bool on_;
  bool shown_ = false;
};

}  // namespace vorlip::cli
