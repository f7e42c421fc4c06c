// A file's kind by its structure, read from as few bytes as decide it:
//   - BASIC: byte 0 is FF and, from byte 1, the line chain holds over the
//     first 512 bytes (or the whole file when shorter): each line a 2-byte
//     next-line address (0000 ends the program), a 2-byte line number
//     higher than the one before, at most 255 bytes and 00.  A chain cut
//     off by the end of those bytes holds as far as it goes; one that ends
//     holds when it ends in the file's last sector, as a saved program does
//     (a directory file's allocation sector can read as a short chain).
//   - A load module: byte 0 is 01 (a load block) or 05 (a header).
//   - Text: text bytes (content/text_bytes.h) up to the text's end, 00 runs
//     that fill a sector's tail skipped; the file's first byte is not
//     padding.
//   - Anything else is binary.
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "content/content.h"
#include "content/text_bytes.h"

namespace vorlip {

const char* KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Empty: return "empty";
    case FileKind::Basic: return "basic";
    case FileKind::LoadModule: return "load-module";
    case FileKind::Text: return "text";
    case FileKind::Binary: return "binary";
  }
  return "binary";
}

namespace {

using namespace text_bytes;

constexpr std::size_t kBasicWindow = 512;
constexpr std::size_t kLongestLine = 255;

enum class Chain { Ends, Fails, Cut };

// How the chain reads; `end` is set to the offset just after the end mark.
Chain BasicChain(FileBytes b, std::size_t& end) {
  std::size_t pos = 1;
  long previous = -1;
  for (;;) {
    if (pos + 2 > b.size()) return Chain::Cut;
    if (b[pos] == 0 && b[pos + 1] == 0) {
      end = pos + 2;
      return Chain::Ends;
    }
    if (pos + 4 > b.size()) return Chain::Cut;
    const long number = b[pos + 2] | (b[pos + 3] << 8);
    if (number <= previous) return Chain::Fails;
    previous = number;
    const std::size_t start = pos + 4;
    const std::size_t look = std::min(b.size() - start, kLongestLine + 1);
    const void* zero = std::memchr(b.data() + start, 0, look);
    if (!zero) return look > kLongestLine ? Chain::Fails : Chain::Cut;
    pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - b.data()) + 1;
  }
}

// The high bit of each of the eight bytes at `p` that is neither 20-7E
// nor CR nor LF, exactly (no carry crosses from one byte to the next):
// none on the lines of a text, with either line end.
std::uint64_t NotPlainText(const std::uint8_t* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  constexpr std::uint64_t kOnes = ~0ULL / 255, kHigh = kOnes * 0x80, kLow = kOnes * 0x7F;
  const std::uint64_t low = x & kLow;
  const std::uint64_t atLeast20 = (low + kOnes * 0x60) | x;
  const std::uint64_t atLeast7F = (low + kOnes) | x;
  const std::uint64_t z = x ^ (kOnes * '\r');
  const std::uint64_t cr = ~(((z & kLow) + kLow) | z);
  const std::uint64_t y = x ^ (kOnes * '\n');
  const std::uint64_t lf = ~(((y & kLow) + kLow) | y);
  return ((~atLeast20 & ~cr & ~lf) | atLeast7F) & kHigh;
}

// Whether the 32 bytes at `p` are all 20-7E, CR or LF (as NotPlainText
// finds none of them), sixteen at a time where the processor can.
bool PlainText32(const std::uint8_t* p) {
#if defined(__SSE2__)
  const auto plain = [](const std::uint8_t* q) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // Signed bytes: 80-FF are below 20.
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x7F)));
    const __m128i lineEnd = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')));
    return _mm_or_si128(printable, lineEnd);
  };
  return _mm_movemask_epi8(_mm_and_si128(plain(p), plain(p + 16))) == 0xFFFF;
#else
  return (NotPlainText(p) | NotPlainText(p + 8) | NotPlainText(p + 16) | NotPlainText(p + 24)) == 0;
#endif
}

// The text rule over `b`: `complete` when b is the whole file; otherwise
// b is its start and no byte of b lies in its last sector.  Empty when
// only more bytes can tell.
std::optional<FileKind> TextKind(FileBytes b, bool complete) {
  const std::size_t n = b.size();
  const std::size_t lastSector = complete && n > 0 ? (n - 1) / kSector * kSector : n;
  std::size_t i = 0;
  while (i < n) {
    while (i + 32 <= n && PlainText32(b.data() + i)) i += 32;
    while (i + 8 <= n && NotPlainText(b.data() + i) == 0) i += 8;
    if (i >= n) break;
    const std::uint8_t c = b[i];
    if (IsText(c)) {
      ++i;
      continue;
    }
    if (!IsPadding(c) || i == 0) return FileKind::Binary;
    if (c == 0x00) {
      if (const ZeroRun run = ZeroRunAt(b, i); run.tail) {
        i = run.end;
        continue;
      }
    }
    if (i >= lastSector) return FileKind::Text;
    for (std::size_t k = i; k < n; ++k)
      if (!IsPadding(b[k])) return FileKind::Binary;
    if (complete) return FileKind::Text;
    return std::nullopt;
  }
  if (complete) return FileKind::Text;
  return std::nullopt;
}

std::optional<FileKind> Kind(FileBytes b, bool complete) {
  if (b.empty()) return complete ? std::optional(FileKind::Empty) : std::nullopt;
  if (b[0] == 0x01 || b[0] == 0x05) return FileKind::LoadModule;
  if (b[0] == 0xFF) {
    std::size_t end = 0;
    switch (BasicChain(b.first(std::min(b.size(), kBasicWindow)), end)) {
      case Chain::Fails: return FileKind::Binary;
      // The start of a longer file holds no byte of its last sector.
      case Chain::Ends:
        return complete && (end - 1) / kSector == (b.size() - 1) / kSector ? FileKind::Basic : FileKind::Binary;
      case Chain::Cut:
        if (complete || b.size() >= kBasicWindow) return FileKind::Basic;
        return std::nullopt;
    }
  }
  return TextKind(b, complete);
}

}  // namespace

FileKind KindOfBytes(FileBytes bytes) { return *Kind(bytes, true); }

std::optional<FileKind> KindOfStart(FileBytes start) { return Kind(start, false); }

std::size_t ExactLength(std::size_t gathered, std::optional<long long> size) {
  if (size && *size > 0 && static_cast<unsigned long long>(*size) < gathered) return static_cast<std::size_t>(*size);
  return gathered;
}

}  // namespace vorlip
