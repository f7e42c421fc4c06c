#pragma once
// Checked arithmetic for the record's 16- and 32-bit fields, and checked
// access to its byte buffers and fixed tables.  Every operand is widened to
// 64 bits first, so no operation here can overflow before it is checked.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <string>
#include <type_traits>
#include <vector>

#include "state/failure.h"
#include "state/image_memory.h"

namespace vorlip {

using int16 = std::int16_t;
using int32 = std::int32_t;
using wide = long long;

inline int16 Checked16(wide v) {
  if (v < INT16_MIN || v > INT16_MAX) Fail(FailureKind::Overflow16, "16-bit overflow (" + std::to_string(v) + ")", v);
  return static_cast<int16>(v);
}

inline int32 Checked32(wide v) {
  if (v < INT32_MIN || v > INT32_MAX) Fail(FailureKind::Overflow32, "32-bit overflow (" + std::to_string(v) + ")", v);
  return static_cast<int32>(v);
}

[[noreturn, gnu::noinline, gnu::cold]] inline void NotWholeNumber() {
  Fail(FailureKind::NotWholeNumber, "position is not a whole number");
}

// A position as the record holds it (an integer field, or the double `fpa`)
// turned into an index; anything that is not a whole number fails.
template <class Position>
wide WholeNumber(Position pos) {
  if constexpr (std::is_floating_point_v<Position>) {
    // Also false for NaN; inside this range the conversion is exact.
    if (!(pos >= -9.0e15 && pos <= 9.0e15)) NotWholeNumber();
    const wide whole = static_cast<wide>(pos);
    if (static_cast<Position>(whole) != pos) NotWholeNumber();
    return whole;
  } else {
    return static_cast<wide>(pos);
  }
}

// Fixed table with indexes 0 to N-1.
template <class T, std::size_t N>
class FixedTable {
 public:
  template <class Index>
  T& at(Index i) { return values_[Check(WholeNumber(i))]; }
  template <class Index>
  const T& at(Index i) const { return values_[Check(WholeNumber(i))]; }
  void Fill(T v) { values_.fill(v); }
  static constexpr std::size_t size() { return N; }

  const char* name = "table";
  FailureKind kind = FailureKind::TableIndex;  // of the failure an index outside raises

 private:
  std::size_t Check(wide i) const {
    if (i < 0 || i >= static_cast<wide>(N)) Outside(i);
    return static_cast<std::size_t>(i);
  }
  // Out of line, so that the check itself is a comparison where a table is read.
  [[noreturn, gnu::noinline, gnu::cold]] void Outside(wide i) const {
    Fail(kind, std::string("index ") + std::to_string(i) + " outside " + name + " (0 to " +
         std::to_string(N - 1) + ")", i);
  }
  std::array<T, N> values_{};
};

// Memory for the image buffers, handed out already zero (state/image_memory.h)
// and not written again when the buffer is sized: a page of a buffer is
// only touched when a byte of it is.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = image_memory::Allocate(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) { image_memory::Release(p, n * sizeof(T)); }
  // Sizing without a value leaves the (zero) memory as it is.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const { return true; }
};
using ImageBytes = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

// Byte array with indexes 0 to size()-1 (for the image buffers, 0 to fileend).
// A read outside raises the kinds the buffer was made with.
class ByteBuffer {
 public:
  explicit ByteBuffer(const char* bufferName, FailureKind pastEnd = FailureKind::ReadOutsideBuffer,
                      FailureKind beforeStart = FailureKind::ReadOutsideBuffer)
      : name_(bufferName), pastEnd_(pastEnd), beforeStart_(beforeStart) {}

  template <class Position>
  std::uint8_t at(Position pos) const { return bytes_[Check(WholeNumber(pos), 1)]; }
  template <class Position>
  void set(Position pos, std::uint8_t value) { bytes_[Check(WholeNumber(pos), 1)] = value; }

  // Start of `count` bytes beginning at `pos`, all of which must lie inside.
  template <class Position>
  const std::uint8_t* range(Position pos, wide count) const {
    return bytes_.data() + Check(WholeNumber(pos), count);
  }
  template <class Position>
  std::uint8_t* range(Position pos, wide count) {
    return bytes_.data() + Check(WholeNumber(pos), count);
  }

  wide size() const { return static_cast<wide>(bytes_.size()); }
  ImageBytes& bytes() { return bytes_; }
  const ImageBytes& bytes() const { return bytes_; }
  // A new buffer of `count` zero bytes; the previous one is released first.
  // `whole`: the buffer is about to be written whole (state/image_memory.h).
  void Replace(std::size_t count, bool whole = false) {
    ImageBytes().swap(bytes_);
    if (whole) {
      const image_memory::WholeBlocks written;
      bytes_.reserve(count);
    }
    bytes_.resize(count);
  }

 private:
  std::size_t Check(wide pos, wide count) const {
    if (pos < 0 || count < 0 || pos > size() - count) Outside(pos);
    return static_cast<std::size_t>(pos);
  }
  [[noreturn, gnu::noinline, gnu::cold]] void Outside(wide pos) const {
    const wide offset = pos < 0 || pos >= size() ? pos : size();
    Fail(pos < 0 ? beforeStart_ : pastEnd_,
         std::string(pos < 0 ? "read before the start of " : "read past the end of ") + name_ + " at offset " +
             std::to_string(offset),
         offset);
  }
  const char* name_;
  FailureKind pastEnd_, beforeStart_;
  ImageBytes bytes_;
};

}  // namespace vorlip
