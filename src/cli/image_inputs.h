#pragma once
// The images a command is given: the IMAGE operands (an archive stands for
// the disk images inside it, ARCHIVE/INNER for one of them), and with -r
// every .dsk, .dmk, .jv1 and .jv3 file (in any case) and every archive
// under an operand that is a folder, in sorted order.
#include <optional>
#include <string>
#include <vector>

#include "archives/archives.h"

namespace vorlip::cli {

struct Input {
  Input(std::string p, std::string r, std::string a = "", ArchiveImage m = {"", -1, {}})
      : path(std::move(p)), refusal(std::move(r)), archive(std::move(a)), member(std::move(m)) {}
  std::string path;
  std::string refusal;  // why it is not taken as an image, or empty
  // An image inside an archive: the archive's path and the image in it
  // (`path` is then ARCHIVE/INNER).
  std::string archive;
  ArchiveImage member;
  // Found under a folder operand of -r: the folders between that operand
  // and the file (the image's, or its archive's), '/' between them, "" for
  // a file right in it.  Unset for a file named itself.
  std::optional<std::string> below;
};

// The images of `operands`; a folder without `recursive` is refused.
std::vector<Input> ImageInputs(const std::vector<std::string>& operands, bool recursive);

}  // namespace vorlip::cli
