#pragma once
// Text that can grow large (an image's lines under -v, its JSON object)
// kept in blocks of some 64 KiB: it is never doubled into one string, nor
// copied whole, and it is written block by block.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vorlip::cli {

class TextBlocks {
 public:
  // The block to append to: a new one once the last holds 64 KiB.
  std::string& End() {
    constexpr std::size_t kBlock = 64 * 1024;
    if (blocks_.empty() || blocks_.back().size() >= kBlock) {
      blocks_.emplace_back();
      if (blocks_.size() > 1) blocks_.back().reserve(kBlock + kBlock / 16);
    }
    return blocks_.back();
  }
  void Append(const std::string& text) { End() += text; }
  const std::vector<std::string>& Blocks() const { return blocks_; }
  std::vector<std::string> Take() { return std::exchange(blocks_, {}); }

 private:
  std::vector<std::string> blocks_;
};

}  // namespace vorlip::cli
