#pragma once
// SHA-256 (FIPS 180-4), for telling files and images apart by their bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlip {

class Sha256 {
 public:
  // `portableOnly`: without the processor's SHA instructions even where it
  // has them (for checking one way against the other).
  explicit Sha256(bool portableOnly = false);
  void Update(const std::uint8_t* bytes, std::size_t count);
  // The digest of everything given; the object is not used after.
  std::array<std::uint8_t, 32> Finish();

 private:
  void Blocks(const std::uint8_t* blocks, std::size_t count);

  std::array<std::uint32_t, 8> h_;
  std::array<std::uint8_t, 64> pending_{};
  std::size_t pendingCount_ = 0;
  std::uint64_t length_ = 0;  // bytes given
  bool instructions_;          // the processor's SHA instructions are used
};

// Whether this processor has the SHA instructions that Sha256 then uses.
bool Sha256UsesInstructions();

// The digest of `count` bytes as 64 lower-case hex digits.
std::string Sha256Hex(const std::uint8_t* bytes, std::size_t count);
// A digest as 64 lower-case hex digits.
std::string HexOfDigest(const std::array<std::uint8_t, 32>& digest);

}  // namespace vorlip
