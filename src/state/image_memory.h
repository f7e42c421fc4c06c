#pragma once
// Memory for the image buffers, zero when handed out.  Large blocks are
// mapped from the system on their own, so that a page is only made when it
// is first touched; PrepareForWriting says a block is about to be written
// whole, so that its pages are made in one go instead of one fault each.
#include <cstddef>

namespace vorlip::image_memory {

// `bytes` zero bytes (at least one), or null when there is no memory.
void* Allocate(std::size_t bytes);
// A block from Allocate, with the size it was asked for.
void Release(void* block, std::size_t bytes);
// Only a hint: the block's bytes stay as they are (zero when fresh).
// Call it on a fresh block, before its first byte is written.
void PrepareForWriting(void* block, std::size_t bytes);

}  // namespace vorlip::image_memory
