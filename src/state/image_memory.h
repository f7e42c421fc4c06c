#pragma once
// Memory for the image buffers, zero when handed out.  Large blocks are
// mapped from the system on their own, so that a page is only made when it
// is first touched; blocks about to be written whole (asked for while a
// WholeBlocks lives) have their pages made in one go instead of one fault
// each, the largest on huge pages shared by such blocks.
#include <cstddef>

namespace vorlip::image_memory {

// `bytes` zero bytes (at least one), or null when there is no memory.
void* Allocate(std::size_t bytes);
// A block from Allocate, with the size it was asked for.
void Release(void* block, std::size_t bytes);

// While one lives, the blocks this thread asks for are to be written whole
// before they are read.
class WholeBlocks {
 public:
  WholeBlocks();
  ~WholeBlocks();
  WholeBlocks(const WholeBlocks&) = delete;
  WholeBlocks& operator=(const WholeBlocks&) = delete;

 private:
  bool was_;
};

}  // namespace vorlip::image_memory
