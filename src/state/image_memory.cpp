#include "state/image_memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLIP_ADDRESS_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VORLIP_ADDRESS_CHECKED 1
#endif

// With the address checker the heap's blocks are kept, whose edges it watches.
#if defined(__linux__) && !defined(VORLIP_ADDRESS_CHECKED)
#include <sys/mman.h>
#define VORLIP_MAPPED_BLOCKS 1
#endif

namespace vorlip::image_memory {

#ifdef VORLIP_MAPPED_BLOCKS

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Smaller blocks come from the ordinary heap.
constexpr std::size_t kSmallestMapped = std::size_t{128} << 10;
// From this size a block is laid out on whole huge pages, which a block to
// be written whole is then given: one fault and one clearing for 2 MiB
// cost less than the 4 KiB pages' faults of half a megabyte.
constexpr std::size_t kSmallestOnHugePages = std::size_t{512} << 10;

std::size_t RoundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

bool Mapped(std::size_t bytes) { return bytes >= kSmallestMapped; }
bool OnHugePages(std::size_t bytes) { return bytes >= kSmallestOnHugePages; }
std::size_t MappedLength(std::size_t bytes) { return RoundUp(bytes, OnHugePages(bytes) ? kHugePage : kPage); }

}  // namespace

void* Allocate(std::size_t bytes) {
  if (!Mapped(bytes)) return std::calloc(bytes ? bytes : 1, 1);
  const std::size_t length = MappedLength(bytes);
  if (length < bytes) return nullptr;
  if (!OnHugePages(bytes)) {
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }
  // Mapped a huge page longer, then cut to start on a huge-page boundary.
  if (length + kHugePage < length) return nullptr;
  void* p = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(p, aligned - start);
  const std::size_t after = kHugePage - (aligned - start);
  if (after > 0) ::munmap(reinterpret_cast<void*>(aligned + length), after);
  return reinterpret_cast<void*>(aligned);
}

void Release(void* block, std::size_t bytes) {
  if (!block) return;
  if (Mapped(bytes))
    ::munmap(block, MappedLength(bytes));
  else
    std::free(block);
}

void PrepareForWriting(void* block, std::size_t bytes) {
  if (!block || !Mapped(bytes)) return;
  // Either may be refused (an older system, huge pages turned off): the
  // pages are then made as they are touched.
#ifdef MADV_HUGEPAGE
  if (OnHugePages(bytes)) {
    ::madvise(block, MappedLength(bytes), MADV_HUGEPAGE);
    return;
  }
#endif
#ifdef MADV_POPULATE_WRITE
  ::madvise(block, MappedLength(bytes), MADV_POPULATE_WRITE);
#endif
}

#else

void* Allocate(std::size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }
void Release(void* block, std::size_t) { std::free(block); }
void PrepareForWriting(void*, std::size_t) {}

#endif

}  // namespace vorlip::image_memory
