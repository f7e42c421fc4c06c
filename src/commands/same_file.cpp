/*
 * Compares a file with a buffer, cheapest test first: type, size, then the bytes in chunks of at
 * most 65536. A failure to test, open or read gives false, the same as a difference.
 */
#include "commands/same_file.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace vorlip {

namespace fs = std::filesystem;

bool HoldsExactly(const fs::path& path, const std::uint8_t* bytes, std::size_t count) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec)) || ec) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size != count) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> chunk(std::min<std::size_t>(count, 1 << 16));
  for (std::size_t done = 0; done < count;) {
    // For 100000 bytes the reads are 65536 and 34464; for none the loop is skipped.
    const std::size_t n = std::min(chunk.size(), count - done);
    if (!in.read(chunk.data(), static_cast<std::streamsize>(n))) return false;
    // Where char is signed, FF would compare as -1 without the cast.
    if (!std::equal(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n), bytes + done,
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
      return false;
    done += n;
  }
  // Nothing more: the file did not grow since its size was taken.
  return in.peek() == std::char_traits<char>::eof();
}

}  // namespace vorlip
