/*
 * Hashes input that arrives in pieces of any length by cutting it into 64-byte blocks and folding
 * each into eight 32-bit state words. Update hashes whole blocks straight from the caller's buffer
 * and keeps only a remainder of under 64 bytes in pending_ for the next call. Finish sends the
 * padding and the bit length through Update as well, then writes the state out with the high byte
 * first. Blocks uses either the portable rounds or the processor's SHA instructions, as chosen
 * once in the constructor.
 */
#include "state/sha256.h"

#include <algorithm>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#define VORLIP_SHA_INSTRUCTIONS 1
#endif

namespace vorlip {

namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// `n` must lie between 1 and 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
constexpr std::uint32_t Rotate(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void PortableBlock(std::array<std::uint32_t, 8>& h_, const std::uint8_t* block) {
  std::uint32_t w[64];
  // Shifting the bytes together puts the first one highest whatever the host's byte order: 61 62
  // 63 80 becomes 0x61626380.
  for (int i = 0; i < 16; ++i)
    w[i] = static_cast<std::uint32_t>(block[4 * i]) << 24 | static_cast<std::uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // Each variable takes its neighbour's old value, so the assignments must run from h down to a,
    // and e must use d before d is overwritten.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The rounds' result is added to the state the block began with, not stored over it, which
  // chains the blocks together.
  h_[0] += a;
  h_[1] += b;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
  h_[5] += f;
  h_[6] += g;
  h_[7] += h;
}

#ifdef VORLIP_SHA_INSTRUCTIONS
bool HasShaInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // SSE4.1 and SSSE3 are tested too because InstructionBlocks is compiled to use them. This has to
  // come first, since the next query overwrites the same four registers.
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3)) return false;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return (b & (1u << 29)) != 0;  // SHA
}

// The 64 rounds four at a time with the SHA instructions: the state held as
// ABEF and CDGH, the message schedule in four registers, each made from the
// ones before it as the rounds go.
__attribute__((target("sha,sse4.1,ssse3"))) void InstructionBlocks(std::array<std::uint32_t, 8>& h,
                                                                   const std::uint8_t* data, std::size_t count) {
  // Reverses the bytes within each 32-bit lane, giving the same big-endian words as PortableBlock.
  const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[0]));
  __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[4]));
  t = _mm_shuffle_epi32(t, 0xB1);                  // CDAB
  state1 = _mm_shuffle_epi32(state1, 0x1B);        // EFGH
  __m128i state0 = _mm_alignr_epi8(t, state1, 8);  // ABEF
  state1 = _mm_blend_epi16(state1, t, 0xF0);       // CDGH
  for (; count > 0; --count, data += 64) {
    const __m128i abef = state0, cdgh = state1;
    __m128i m[4];
    for (int i = 0; i < 4; ++i)
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteOrder);
    // Group g runs rounds 4g to 4g+3, with their message words in m[g % 4]. Each rnds2 does two
    // rounds from the low half of k, so the shuffle brings the upper two sums down for the second
    // call. After both calls state0 and state1 hold ABEF and CDGH again.
    for (int g = 0; g < 16; ++g) {
      __m128i& w = m[g % 4];
      __m128i k = _mm_add_epi32(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * g])));
      state1 = _mm_sha256rnds2_epu32(state1, state0, k);
      // Finishes the next four message words: at g = 3 words 16 to 19, at g = 14 words 60 to 63.
      // The alignr supplies the w[i - 7] terms and msg2 the s1 terms.
      if (g >= 3 && g <= 14) {
        __m128i& following = m[(g + 1) % 4];
        following = _mm_add_epi32(following, _mm_alignr_epi8(w, m[(g + 3) % 4], 4));
        following = _mm_sha256msg2_epu32(following, w);
      }
      k = _mm_shuffle_epi32(k, 0x0E);
      state0 = _mm_sha256rnds2_epu32(state0, state1, k);
      // Begins the words needed three groups later with their w[i - 16] and s0 terms. It must
      // follow the step above, which still reads this register's plain words for w[i - 7].
      if (g >= 1 && g <= 12) m[(g + 3) % 4] = _mm_sha256msg1_epu32(m[(g + 3) % 4], w);
    }
    state0 = _mm_add_epi32(state0, abef);
    state1 = _mm_add_epi32(state1, cdgh);
  }
  t = _mm_shuffle_epi32(state0, 0x1B);        // FEBA
  state1 = _mm_shuffle_epi32(state1, 0xB1);   // DCHG
  state0 = _mm_blend_epi16(t, state1, 0xF0);  // DCBA
  state1 = _mm_alignr_epi8(state1, t, 8);     // HGFE
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[0]), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[4]), state1);
}
#endif

}  // namespace

bool Sha256UsesInstructions() {
#ifdef VORLIP_SHA_INSTRUCTIONS
  // The processor is queried on the first call only, and later calls reuse the answer.
  static const bool has = HasShaInstructions();
  return has;
#else
  return false;
#endif
}

Sha256::Sha256(bool portableOnly)
    : h_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      instructions_(!portableOnly && Sha256UsesInstructions()) {}

void Sha256::Blocks(const std::uint8_t* blocks, std::size_t count) {
#ifdef VORLIP_SHA_INSTRUCTIONS
  if (instructions_) {
    InstructionBlocks(h_, blocks, count);
    return;
  }
#endif
  for (std::size_t i = 0; i < count; ++i) PortableBlock(h_, blocks + 64 * i);
}

void Sha256::Update(const std::uint8_t* bytes, std::size_t count) {
  length_ += count;
  if (pendingCount_ > 0) {
    // Tops up the waiting block first: with 60 bytes pending and 10 given, 4 complete it and 6 are
    // left for the code below.
    const std::size_t take = std::min(count, pending_.size() - pendingCount_);
    std::memcpy(pending_.data() + pendingCount_, bytes, take);
    pendingCount_ += take;
    bytes += take;
    count -= take;
    // All input has been taken if the block is still short. Going on would set pendingCount_ to 0
    // at the end and lose the bytes gathered.
    if (pendingCount_ < pending_.size()) return;
    Blocks(pending_.data(), 1);
    pendingCount_ = 0;
  }
  Blocks(bytes, count / 64);
  bytes += count / 64 * 64;
  count %= 64;
  if (count > 0) std::memcpy(pending_.data(), bytes, count);
  pendingCount_ = count;
}

std::array<std::uint8_t, 32> Sha256::Finish() {
  // Taken before any padding, because Update adds the padding bytes to length_ as well.
  const std::uint64_t bits = length_ * 8;
  const std::uint8_t one = 0x80, zero = 0;
  // One 0x80 byte, then zeros until 56 bytes are pending, leave room for the 8-byte length. After
  // 3 pending bytes that takes 52 zeros; after 60, three zeros close the block and 56 more start
  // another.
  Update(&one, 1);
  while (pendingCount_ != 56) Update(&zero, 1);
  std::uint8_t tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  // These 8 bytes fill the block to 64, so Update hashes it at once and h_ is final with nothing
  // pending.
  Update(tail, 8);
  std::array<std::uint8_t, 32> digest;
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) digest[static_cast<std::size_t>(4 * i + k)] = static_cast<std::uint8_t>(h_[static_cast<std::size_t>(i)] >> (24 - 8 * k));
  return digest;
}

std::string HexOfDigest(const std::array<std::uint8_t, 32>& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (std::uint8_t b : digest) {
    // The high four bits come first, and a small byte keeps its leading zero: 0x0f gives "0f".
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

std::string Sha256Hex(const std::uint8_t* bytes, std::size_t count) {
  Sha256 sha;
  sha.Update(bytes, count);
  return HexOfDigest(sha.Finish());
}

}  // namespace vorlip
