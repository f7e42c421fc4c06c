#pragma once
// SHA-256 (FIPS 180-4), for telling files and images apart by their bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlip {

class Sha256 {
 public:
  Sha256();
  void Update(const std::uint8_t* bytes, std::size_t count);
  // The digest of everything given; the object is not used after.
  std::array<std::uint8_t, 32> Finish();

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> h_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingCount_ = 0;
  std::uint64_t length_ = 0;  // bytes given
};

// The digest of `count` bytes as 64 lower-case hex digits.
std::string Sha256Hex(const std::uint8_t* bytes, std::size_t count);
// A digest as 64 lower-case hex digits.
std::string HexOfDigest(const std::array<std::uint8_t, 32>& digest);

}  // namespace vorlip
