#pragma once
// What a text is made of, for the kind and the reading of a text: printable
// ASCII, the line ends CR, LF and 8D (the soft line end of the disks'
// editors), TAB; 00 bytes that fill a 256-byte sector's tail inside the
// file; and 00 or 1A that end the text (see TextEnd).
#include <array>
#include <cstddef>
#include <cstdint>

#include "content/content.h"

namespace vorlip::text_bytes {

constexpr std::size_t kSector = 256;
constexpr std::uint8_t kSoftLineEnd = 0x8D;

inline constexpr std::array<bool, 256> kTextBytes = [] {
  std::array<bool, 256> text{};
  for (unsigned c = 0x20; c <= 0x7E; ++c) text[c] = true;
  text['\r'] = text['\n'] = text['\t'] = text[kSoftLineEnd] = true;
  return text;
}();

inline bool IsText(std::uint8_t c) { return kTextBytes[c]; }
inline bool IsPadding(std::uint8_t c) { return c == 0x00 || c == 0x1A; }

// The run of 00 bytes at `i`, within its sector: where it ends, and
// whether it is a sector's tail (it fills the rest of its sector and more
// of the file follows).
struct ZeroRun {
  std::size_t end = 0;
  bool tail = false;
};

inline ZeroRun ZeroRunAt(FileBytes bytes, std::size_t i) {
  const std::size_t sectorEnd = (i / kSector + 1) * kSector;
  const std::size_t stop = sectorEnd < bytes.size() ? sectorEnd : bytes.size();
  std::size_t k = i;
  while (k < stop && bytes[k] == 0x00) ++k;
  return {k, k == sectorEnd && sectorEnd < bytes.size()};
}

}  // namespace vorlip::text_bytes
