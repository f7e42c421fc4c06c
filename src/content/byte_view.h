#pragma once
// Checked reading of a file's bytes for the content readers: a read outside
// the bytes fails with RunTimeFailure, never past the buffer.
#include <cstdint>
#include <string>

#include "content/content.h"
#include "state/checked.h"
#include "state/failure.h"

namespace vorlip {

class ByteView {
 public:
  explicit ByteView(FileBytes bytes) : bytes_(bytes) {}

  wide size() const { return static_cast<wide>(bytes_.size()); }
  bool Holds(wide pos, wide count) const { return pos >= 0 && count >= 0 && pos <= size() - count; }

  std::uint8_t at(wide pos) const {
    if (!Holds(pos, 1)) Outside(pos);
    return bytes_[static_cast<std::size_t>(pos)];
  }
  // A 2-byte little-endian word.
  unsigned Word(wide pos) const { return at(pos) | (static_cast<unsigned>(at(pos + 1)) << 8); }
  std::string String(wide pos, wide count) const {
    if (!Holds(pos, count)) Outside(pos);
    const auto* start = bytes_.data() + pos;
    return std::string(reinterpret_cast<const char*>(start), static_cast<std::size_t>(count));
  }

 private:
  [[noreturn]] void Outside(wide pos) const {
    Fail(FailureKind::ReadOutsideBuffer,
         "read outside the file's " + std::to_string(size()) + " bytes at offset " + std::to_string(pos), pos);
  }
  FileBytes bytes_;
};

// Two upper-case hex digits.
inline std::string Hex2(unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

// Upper-case hex, at least four digits.
inline std::string Hex4(unsigned long long value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), Hex2(static_cast<unsigned>(value & 0xF))[1]);
    value >>= 4;
  } while (value != 0 || digits.size() < 4);
  return digits;
}

}  // namespace vorlip
