#include "state/image_memory.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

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

namespace {
thread_local bool wholeBlocks = false;
}  // namespace

WholeBlocks::WholeBlocks() : was_(wholeBlocks) { wholeBlocks = true; }
WholeBlocks::~WholeBlocks() { wholeBlocks = was_; }

#ifdef VORLIP_MAPPED_BLOCKS

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Smaller blocks come from the ordinary heap.
constexpr std::size_t kSmallestMapped = std::size_t{128} << 10;
// From this size a block to be written whole goes on huge pages: one fault
// and one clearing for 2 MiB cost less than the 4 KiB pages' faults of half
// a megabyte.  Such blocks share their huge pages (an image as loaded and
// its decoded sectors, say), each region given back when its last block is.
constexpr std::size_t kSmallestOnHugePages = std::size_t{512} << 10;
constexpr std::size_t kAlignment = 64;

std::size_t RoundUp(std::size_t n, std::size_t unit) { return (n + unit - 1) / unit * unit; }

struct Region {
  std::uintptr_t start = 0;
  std::size_t length = 0, used = 0, blocks = 0;
};

std::mutex regionsLock;
std::vector<Region>* regions = nullptr;  // made once, never destroyed: blocks may outlive static objects

void* MapRegion(std::size_t length) {
  // Mapped a huge page longer, then cut to start on a huge-page boundary.
  void* p = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) ::munmap(p, aligned - start);
  const std::size_t after = kHugePage - (aligned - start);
  if (after > 0) ::munmap(reinterpret_cast<void*>(aligned + length), after);
#ifdef MADV_HUGEPAGE
  // Refused where huge pages are turned off: the pages are then made as touched.
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void* OnHugePages(std::size_t bytes) {
  if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  const std::size_t wanted = RoundUp(bytes, kAlignment);
  std::lock_guard<std::mutex> hold(regionsLock);
  if (!regions) regions = new std::vector<Region>();
  if (regions->empty() || regions->back().length - regions->back().used < wanted) {
    const std::size_t length = RoundUp(wanted, kHugePage);
    void* p = MapRegion(length);
    if (!p) return nullptr;
    regions->push_back({reinterpret_cast<std::uintptr_t>(p), length, 0, 0});
  }
  Region& r = regions->back();
  void* block = reinterpret_cast<void*>(r.start + r.used);
  r.used += wanted;
  ++r.blocks;
  return block;
}

// Whether `block` lay in a shared region (which is given back with its last block).
bool ReleasedFromRegion(void* block) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
  std::lock_guard<std::mutex> hold(regionsLock);
  if (!regions) return false;
  for (auto r = regions->begin(); r != regions->end(); ++r) {
    if (at < r->start || at >= r->start + r->length) continue;
    if (--r->blocks == 0) {
      ::munmap(reinterpret_cast<void*>(r->start), r->length);
      regions->erase(r);
    }
    return true;
  }
  return false;
}

}  // namespace

void* Allocate(std::size_t bytes) {
  if (bytes < kSmallestMapped) return std::calloc(bytes ? bytes : 1, 1);
  if (wholeBlocks && bytes >= kSmallestOnHugePages) return OnHugePages(bytes);
  const std::size_t length = RoundUp(bytes, kPage);
  if (length < bytes) return nullptr;
  void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#ifdef MADV_POPULATE_WRITE
  // Refused by an older system: the pages are then made as touched.
  if (wholeBlocks) ::madvise(p, length, MADV_POPULATE_WRITE);
#endif
  return p;
}

void Release(void* block, std::size_t bytes) {
  if (!block) return;
  if (bytes < kSmallestMapped)
    std::free(block);
  else if (bytes < kSmallestOnHugePages || !ReleasedFromRegion(block))
    ::munmap(block, RoundUp(bytes, kPage));
}

#else

void* Allocate(std::size_t bytes) { return std::calloc(bytes ? bytes : 1, 1); }
void Release(void* block, std::size_t) { std::free(block); }

#endif

}  // namespace vorlip::image_memory
