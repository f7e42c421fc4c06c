// SHA-256 against the published test vectors, given whole and piece by piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/sha256.h"

namespace vorlip {
namespace {

std::string Hex(const std::string& text) {
  return Sha256Hex(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(Sha256Test, GivesThePublishedDigests) {
  EXPECT_EQ(Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes plus the 0x80 byte and the 8-byte length make 65, so the padding spills into a second
  // block.
  EXPECT_EQ(Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // 1000000 is 15625 times 64, so the padding takes a block of its own.
  EXPECT_EQ(Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256Test, PiecesGiveTheDigestOfTheWhole) {
  std::vector<std::uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  const std::string whole = Sha256Hex(bytes.data(), bytes.size());
  // 55 bytes is the longest message whose padding still fits one block; 63, 64 and 65 end the
  // first call just before, on and just after a block edge; 999 leaves a single byte for the
  // second call.
  for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 999u}) {
    Sha256 sha;
    for (std::size_t at = 0; at < bytes.size(); at += piece) sha.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
    std::string hex;
    for (std::uint8_t b : sha.Finish()) {
      static constexpr char kHex[] = "0123456789abcdef";
      hex += kHex[b >> 4];
      hex += kHex[b & 15];
    }
    EXPECT_EQ(hex, whole) << piece;
  }
}

// Where the processor has SHA instructions they are used; the portable code
// must give the same digests, both the published ones and those of every
// length around the block boundaries.
TEST(Sha256Test, ThePortableCodeAndTheInstructionsAgree) {
  // Passing true forces the portable code, whatever the processor offers.
  const auto portable = [](const std::uint8_t* bytes, std::size_t count) {
    Sha256 sha(true);
    sha.Update(bytes, count);
    return sha.Finish();
  };
  const std::string million(1000000, 'a');
  EXPECT_EQ(HexOfDigest(portable(reinterpret_cast<const std::uint8_t*>(million.data()), million.size())),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  std::vector<std::uint8_t> bytes(1100);
  std::uint32_t x = 12345;
  // The fixed seed gives the same bytes on every run. The top byte is taken because the low bits
  // of such a generator repeat quickly.
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  // Takes every length from 0 to 200, across the block edges at 64, 128 and 192, then steps of 37
  // from 237 up to 1088.
  for (std::size_t count = 0; count <= bytes.size(); count += count < 200 ? 1 : 37) {
    Sha256 sha;
    sha.Update(bytes.data(), count);
    EXPECT_EQ(sha.Finish(), portable(bytes.data(), count)) << count;
  }
  if (!Sha256UsesInstructions()) GTEST_LOG_(INFO) << "this processor has no SHA instructions: both are the portable code";
}

}  // namespace
}  // namespace vorlip
