// Bit cells to DMK track bytes.
//   MFM: cells in pairs, clock then data; a byte is 16 cells, its first data
//   cell the most significant bit.  An address mark follows three syncs, the
//   cells 0100010010001001 (0xA1 without one clock), and is one of FE (ID),
//   FB, FA, F9, F8 (data).
//   FM: the same pairs, every clock set on ordinary bytes; the marks have
//   clock C7: ID FE is the cells F57E, data FB F56F, FA F56E, F9 F56B, F8
//   F56A.  An FM cell is one cell of the file, or two at the double-density
//   rate (combined, either may hold the transition).
// MFM never holds two transitions side by side, so it never shows an FM
// mark of one-cell FM cells; one-cell FM holds a transition in every pair,
// so it never shows a two-cell mark; FM never shows an MFM sync.  MFM read
// as two-cell FM can: such a mark is false where a transition falls on the
// other cell of a pair than the rest, or inside an MFM sector's fields,
// which the search steps over as it steps over every field it has found.
// The search looks at the cells seven bytes at a time by a quick test any
// mark passes, and where it passes at each byte of cells and the next,
// through tables of the places before them where each kind of mark can
// begin.
#include "image/hfe_tracks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define VORLIP_SSE2_CELLS 1
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace vorlip {

namespace {

constexpr int kSyncCells = 48;  // three syncs before an MFM mark
constexpr std::uint64_t kThreeSyncs = 0x912291229122ULL;  // as cells, the first in bit 0
constexpr int kIdMark = 0xFE;
constexpr int kIdFieldBytes = 7;  // the mark, track, side, sector, size code, CRC

// FM marks, their 16 cells with the first in bit 0.
constexpr std::uint16_t Cells(unsigned timeOrder) {
  unsigned v = 0;
  for (int t = 0; t < 16; ++t) v |= ((timeOrder >> (15 - t)) & 1) << t;
  return static_cast<std::uint16_t>(v);
}
struct FmPattern {
  std::uint16_t cells;
  int byte;
};
constexpr std::array<FmPattern, 5> kFmMarks = {{{Cells(0xF57E), 0xFE},
                                                {Cells(0xF56F), 0xFB},
                                                {Cells(0xF56E), 0xFA},
                                                {Cells(0xF56B), 0xF9},
                                                {Cells(0xF56A), 0xF8}}};

bool IsMark(int byte) { return byte == kIdMark || (byte >= 0xF8 && byte <= 0xFB); }

constexpr std::array<std::uint8_t, 256> ReversedBytes() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int r = 0;
    for (int k = 0; k < 8; ++k) r |= ((b >> k) & 1) << (7 - k);
    t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(r);
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> kReversed = ReversedBytes();

// The data cells (the odd ones) of a byte of cells, as the high nibble of
// the byte they belong to, the first the most significant bit.
constexpr std::array<std::uint8_t, 256> DataNibbles() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int v = 0;
    for (int k = 0; k < 4; ++k) v |= ((b >> (2 * k + 1)) & 1) << (3 - k);
    t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v);
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> kDataNibbles = DataNibbles();

// The byte of 16 cells (first in bit 0): its data cells are the odd ones.
int ByteOf16(std::uint32_t v) { return kDataNibbles[v & 0xFF] << 4 | kDataNibbles[(v >> 8) & 0xFF]; }

// The byte of 16 two-cell FM cells: data FM cell m is cells 4m+2 and 4m+3.
int ByteOf32(std::uint32_t u) {
  std::uint32_t x = ((u >> 2) | (u >> 3)) & 0x11111111;
  x = (x | (x >> 3)) & 0x03030303;
  x = (x | (x >> 6)) & 0x000F000F;
  x = (x | (x >> 12)) & 0xFF;
  return kReversed[x];
}

// 16 FM cells of two cells each (OR), first in bit 0.
std::uint32_t Combined(std::uint32_t u) {
  std::uint32_t x = (u | (u >> 1)) & 0x55555555;
  x = (x | (x >> 1)) & 0x33333333;
  x = (x | (x >> 2)) & 0x0F0F0F0F;
  x = (x | (x >> 4)) & 0x00FF00FF;
  x = (x | (x >> 8)) & 0x0000FFFF;
  return x;
}

// 64 cells from cell `p`, the first in bit 0; cells past the end read as 0.
std::uint64_t Window(const TrackCells& c, long long p) {
  if (p < 0 || p >= c.count) return 0;
  const std::size_t b = static_cast<std::size_t>(p >> 3);
  const int shift = static_cast<int>(p & 7);
  std::uint64_t w = 0;
  std::uint64_t high = 0;
  if (b + 9 <= c.bits.size()) {
    std::memcpy(&w, c.bits.data() + b, 8);
    high = c.bits[b + 8];
  } else {
    for (std::size_t i = 0; i < 8 && b + i < c.bits.size(); ++i) w |= static_cast<std::uint64_t>(c.bits[b + i]) << (8 * i);
    if (b + 8 < c.bits.size()) high = c.bits[b + 8];
  }
  w = shift ? (w >> shift) | (high << (64 - shift)) : w;
  const long long left = c.count - p;
  if (left < 64) w &= (1ULL << left) - 1;
  return w;
}

int MfmByte(const TrackCells& c, long long p) {
  if (p < 0 || p + 16 > c.count) return -1;
  return ByteOf16(static_cast<std::uint32_t>(Window(c, p) & 0xFFFF));
}

int FmByte(const TrackCells& c, long long p, int width) {
  if (p < 0 || p + 16LL * width > c.count) return -1;
  const std::uint64_t w = Window(c, p);
  return width == 1 ? ByteOf16(static_cast<std::uint32_t>(w & 0xFFFF)) : ByteOf32(static_cast<std::uint32_t>(w));
}

// The byte of every 16 cells (a plain array: a compiler's budget for
// working out constants goes further on it).
struct ByteTable {
  std::uint8_t of[65536];
};
constexpr ByteTable Bytes16() {
  ByteTable t{};
  for (unsigned v = 0; v < 65536; ++v) t.of[v] = static_cast<std::uint8_t>(kDataNibbles[v & 0xFF] << 4 | kDataNibbles[v >> 8]);
  return t;
}
constexpr ByteTable kBytes16 = Bytes16();

int FieldSize(int sizeCode) { return 128 << (sizeCode & 3); }

// The two-cell FM marks as cells: transitions on the first or on the
// second cell of each pair.
constexpr std::array<std::uint64_t, 2 * kFmMarks.size()> DoubledMarks() {
  std::array<std::uint64_t, 2 * kFmMarks.size()> t{};
  for (std::size_t m = 0; m < kFmMarks.size(); ++m) {
    std::uint64_t doubled = 0;
    for (int j = 0; j < 16; ++j) doubled |= static_cast<std::uint64_t>((kFmMarks[m].cells >> j) & 1) << (2 * j);
    t[2 * m] = doubled;
    t[2 * m + 1] = doubled << 1;
  }
  return t;
}
constexpr std::array<std::uint64_t, 2 * kFmMarks.size()> kDoubledMarks = DoubledMarks();

// A quicker look first, seven bytes at a time: a mark that begins up to 7
// cells before one of bytes i to i+6 shows in the 64 cells of bytes i to
// i+7.  Three syncs show a transition, three cells without and one with
// (10001) 8 cells on; a two-cell FM mark, whose clock F5 comes first,
// shows it 10 or 11 cells on; a one-cell FM mark shows two transitions side
// by side in its first whole byte.  MFM has neither in its gaps of 4E and
// 00, nor anywhere two transitions side by side.
constexpr bool ShowsGap(std::uint64_t cells, int offset) { return ((cells >> offset) & 0x1F) == 0x11; }
constexpr bool EveryMarkShowsItsGap() {
  for (std::size_t m = 0; m < kDoubledMarks.size(); ++m)
    if (!ShowsGap(kDoubledMarks[m], m % 2 ? 11 : 10)) return false;
  return ShowsGap(kThreeSyncs, 8);
}
static_assert(EveryMarkShowsItsGap());

constexpr bool EveryFmByteHasNeighbours() {
  for (const FmPattern& m : kFmMarks)
    for (int d = 0; d < 8; ++d) {
      const unsigned byte = (m.cells >> d) & 0xFF;
      if (!(byte & (byte >> 1))) return false;
    }
  return true;
}
static_assert(EveryFmByteHasNeighbours());

// The search's tables: for the two bytes of cells at which three syncs or a
// two-cell FM mark can have their first whole ones, the offsets 0-7 back
// from the first at which they can begin (bits 0-7 three syncs, 8-15 the FM
// mark), in slots by the two bytes' value (empty slots hold none); for every
// byte, the same for one-cell FM marks.
struct PairStart {
  std::uint16_t pair;
  std::uint16_t starts;
};
constexpr std::size_t kPairSlots = 512;
struct PairTable {
  PairStart slot[kPairSlots];
};
constexpr std::size_t FirstSlot(std::uint32_t pair) { return (pair ^ (pair >> 7)) % kPairSlots; }

constexpr PairTable PairStarts() {
  PairTable t{};
  const auto add = [&](std::uint64_t pattern, int d, unsigned start) {
    const std::uint32_t pair = (pattern >> d) & 0xFFFF;
    for (std::size_t k = FirstSlot(pair);; k = (k + 1) % kPairSlots) {
      PairStart& e = t.slot[k];
      if (e.starts == 0 || e.pair == pair) {
        e.pair = static_cast<std::uint16_t>(pair);
        e.starts = static_cast<std::uint16_t>(e.starts | start);
        return;
      }
    }
  };
  for (int d = 0; d < 8; ++d) {
    add(kThreeSyncs, d, 1u << d);
    for (const std::uint64_t pattern : kDoubledMarks) add(pattern, d, 0x100u << d);
  }
  return t;
}
constexpr PairTable kPairStarts = PairStarts();
static_assert(8 * (1 + kDoubledMarks.size()) < kPairSlots / 2);  // a slot left empty ends every look-up

// The pairs that have a slot, one bit each: most pairs are turned away
// by it without a look at the slots.
struct PairBits {
  std::uint64_t of[1024];
};
constexpr PairBits PairsWithStarts() {
  PairBits t{};
  for (const PairStart& e : kPairStarts.slot)
    if (e.starts) t.of[e.pair >> 6] |= 1ULL << (e.pair & 63);
  return t;
}
constexpr PairBits kPairsWithStarts = PairsWithStarts();

unsigned StartsOfPair(std::uint32_t pair) {
  if (!((kPairsWithStarts.of[pair >> 6] >> (pair & 63)) & 1)) return 0;
  for (std::size_t k = FirstSlot(pair);; k = (k + 1) % kPairSlots) {
    const PairStart& e = kPairStarts.slot[k];
    if (e.starts == 0 || e.pair == pair) return e.starts;
  }
}

struct ByteStarts {
  std::uint8_t of[256];
};
constexpr ByteStarts FmByteStarts() {
  ByteStarts t{};
  for (int d = 0; d < 8; ++d)
    for (const FmPattern& m : kFmMarks) t.of[(m.cells >> d) & 0xFF] = static_cast<std::uint8_t>(t.of[(m.cells >> d) & 0xFF] | (1 << d));
  return t;
}
constexpr ByteStarts kByteStarts = FmByteStarts();

// The mark beginning at cell `c` of the kinds `kinds` (bit 0 MFM, 1 FM of
// one cell, 2 FM of two), if there is one.
bool MarkAt(const TrackCells& cells, long long c, int kinds, TrackMark& mark) {
  const std::uint64_t w = Window(cells, c);
  if ((kinds & 1) && (w & 0xFFFFFFFFFFFFULL) == kThreeSyncs && c + kSyncCells + 16 <= cells.count) {
    const int byte = ByteOf16(static_cast<std::uint32_t>((w >> 48) & 0xFFFF));
    if (IsMark(byte)) {
      mark = {c + kSyncCells, true, 1, byte};
      return true;
    }
  }
  if ((kinds & 2) && c + 16 <= cells.count)
    for (const FmPattern& p : kFmMarks)
      if ((w & 0xFFFF) == p.cells) {
        mark = {c, false, 1, p.byte};
        return true;
      }
  if ((kinds & 4) && c + 32 <= cells.count) {
    const std::uint32_t u = static_cast<std::uint32_t>(w);
    if ((u & 0x55555555) != 0 && (u & 0xAAAAAAAA) != 0) return false;  // transitions on both cells of pairs
    const std::uint32_t fm = Combined(u);
    for (const FmPattern& p : kFmMarks)
      if (fm == p.cells) {
        mark = {c, false, 2, p.byte};
        return true;
      }
  }
  return false;
}

// The mark of a candidate beginning up to 7 cells before byte `i` and at
// or after cell `from`, by the tables.
bool MarkBeforeByte(const TrackCells& cells, std::size_t i, long long from, TrackMark& mark) {
  const std::uint8_t* bits = cells.bits.data();
  const std::uint32_t pair = bits[i] | (i + 1 < cells.bits.size() ? bits[i + 1] << 8 : 0u);
  const unsigned starts = StartsOfPair(pair), fm1 = kByteStarts.of[bits[i]];
  // The offsets back from byte i, the farthest first.
  for (unsigned back = (starts | (starts >> 8) | fm1) & 0xFF; back;) {
    const int d = std::bit_width(back) - 1;
    back &= ~(1u << d);
    const long long c = 8 * static_cast<long long>(i) - d;
    if (c < from) continue;
    const int kinds = static_cast<int>(((starts >> d) & 1) | (((fm1 >> d) & 1) << 1) | (((starts >> (8 + d)) & 1) << 2));
    if (MarkAt(cells, c, kinds, mark)) return true;
  }
  return false;
}

// Whether a mark can begin within 7 cells before one of the bytes from
// `at` to at[6] (at[7] in the buffer too).
bool MayHoldMark(const std::uint8_t* at) {
  std::uint64_t x;
  std::memcpy(&x, at, 8);
  const std::uint64_t next = x >> 1;
  const std::uint64_t neighbours = x & next & 0x007F7F7F7F7F7F7FULL;
  const std::uint64_t gaps = x & (x >> 4) & ~(((x | next) >> 1) | (x >> 3));
  return (neighbours | gaps) != 0;
}

#ifdef VORLIP_SSE2_CELLS
// Whether MayHoldMark holds at `at` or at + 7 (at[14] in the buffer too).
bool MayHoldMarkInTwo(const std::uint8_t* at) {
  const __m128i x = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + 7)));
  const __m128i next = _mm_srli_epi64(x, 1);
  const __m128i neighbours = _mm_and_si128(_mm_and_si128(x, next), _mm_set1_epi64x(0x007F7F7F7F7F7F7FLL));
  const __m128i gaps = _mm_andnot_si128(_mm_or_si128(_mm_srli_epi64(_mm_or_si128(x, next), 1), _mm_srli_epi64(x, 3)),
                                        _mm_and_si128(x, _mm_srli_epi64(x, 4)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(neighbours, gaps), _mm_setzero_si128())) != 0xFFFF;
}
#endif

// The first mark at or after cell `from`, looking at the bytes seven at a
// time from `from` on, each seven by the tables where MayHoldMark holds.
bool NextMark(const TrackCells& cells, long long from, TrackMark& mark) {
  if (cells.count <= 0) return false;
  const std::uint8_t* bits = cells.bits.data();
  const std::size_t end = static_cast<std::size_t>((cells.count + 7) / 8), bytes = cells.bits.size();
  std::size_t i = static_cast<std::size_t>(std::max(0LL, from) >> 3);
  while (i < end) {
#ifdef VORLIP_SSE2_CELLS
    while (i < end && i + 15 <= bytes && !MayHoldMarkInTwo(bits + i)) i += 14;
#endif
    while (i < end && i + 8 <= bytes && !MayHoldMark(bits + i)) i += 7;
    for (const std::size_t last = std::min(i + 7, end); i < last; ++i)
      if (MarkBeforeByte(cells, i, from, mark)) return true;
  }
  return false;
}

}  // namespace

bool TrackCells::AnyWeak(long long from, long long to) const {
  if (weak.empty()) return false;
  for (long long i = std::max(0LL, from); i < to && i < count; ++i)
    if ((weak[static_cast<std::size_t>(i >> 3)] >> (i & 7)) & 1) return true;
  return false;
}

std::vector<TrackMark> FindMarks(const TrackCells& cells, bool (*until)(const TrackMark&)) {
  std::vector<TrackMark> marks;
  marks.reserve(64);  // a track's marks, most often
  int size = 256;  // the data field's, as the last ID gave it
  long long from = 0;
  TrackMark m;
  while (NextMark(cells, from, m)) {
    marks.push_back(m);
    if (until && until(m)) break;
    const long long byteCells = m.mfm ? 16 : 16LL * m.fmWidth;
    int fieldBytes = size + 3;
    if (m.byte == kIdMark) {
      const int code = m.mfm ? MfmByte(cells, m.cell + 64) : FmByte(cells, m.cell + 64LL * m.fmWidth, m.fmWidth);
      if (code >= 0) size = FieldSize(code);
      fieldBytes = kIdFieldBytes;
    }
    from = m.cell + byteCells * fieldBytes;
  }
  return marks;
}

void DecodeTrack(const TrackCells& cells, const std::vector<TrackMark>& marks, bool doubleRate, int longest, DmkTrack& out) {
  longest = std::max(0, longest);
  out.bytes.resize(static_cast<std::size_t>(longest));
  out.ids.clear();
  out.weak.clear();
  out.used = 0;
  std::uint8_t* const to = out.bytes.data();
  int length = 0;
  // The encoding bytes are read in: that of the mark last passed.
  bool mfm = marks.empty() ? doubleRate : marks.front().mfm;
  int width = marks.empty() ? 1 : marks.front().fmWidth;
  const auto byteCells = [&] { return mfm ? 16LL : 16LL * width; };
  const auto copies = [&] { return !mfm && doubleRate ? width : 1; };
  const auto startOf = [](const TrackMark& m) { return m.mfm ? m.cell - kSyncCells : m.cell; };
  long long pos = marks.empty() ? 0 : startOf(marks.front()) % byteCells();
  int size = 256;
  const bool anyWeak = !cells.weak.empty();
  // `n` bytes from `pos` on in the present encoding.
  const auto run = [&](long long n) {
    n = std::min<long long>(n, (longest - length) / copies() + 1);
    if (n <= 0) return;
    const long long step = byteCells();
    long long i = 0;
    if (step == 16 && !anyWeak) {
      // One alignment for the whole run: each byte from the four bytes of
      // cells that hold its 16, read as long as they lie in the buffer.
      n = std::min<long long>(n, longest - length);
      const std::size_t b0 = static_cast<std::size_t>(pos >> 3), stored = cells.bits.size();
      const int shift = static_cast<int>(pos & 7);
      const std::uint8_t* bits = cells.bits.data() + b0;
      std::uint8_t* into = to + length;
      const long long fast = b0 + 4 <= stored ? std::min(n, static_cast<long long>((stored - b0 - 4) / 2 + 1)) : 0;
#ifdef VORLIP_SSE2_CELLS
      // Eight bytes from each sixteen bytes of cells, with two loads of
      // sixteen (from a byte and the next) for the alignment, as long as
      // seventeen lie in the buffer.  In each 16 cells the data cells (the
      // odd ones) go to their byte's bits 7 to 0: pairs of them swapped in
      // place, then pairs of pairs, then nibbles.
      const long long eights = b0 + 17 <= stored ? std::min(n, static_cast<long long>((stored - b0 - 17) / 16 + 1) * 8) / 8 * 8 : 0;
      if (eights > 0) {
        const __m128i right = _mm_cvtsi32_si128(shift), left = _mm_cvtsi32_si128(8 - shift);
        const __m128i m1 = _mm_set1_epi16(0x1111), m2 = _mm_set1_epi16(0x2222), m3 = _mm_set1_epi16(0x0303),
                      m4 = _mm_set1_epi16(0x0C0C), m5 = _mm_set1_epi16(0x000F), m6 = _mm_set1_epi16(0x00F0);
        for (; i < eights; i += 8) {
          const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + 2 * i));
          const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + 2 * i + 1));
          const __m128i t = _mm_or_si128(_mm_srl_epi64(x, right), _mm_sll_epi64(next, left));
          __m128i y = _mm_or_si128(_mm_and_si128(_mm_srli_epi64(t, 3), m1), _mm_and_si128(t, m2));
          y = _mm_or_si128(_mm_and_si128(_mm_srli_epi64(y, 4), m3), _mm_and_si128(_mm_slli_epi64(y, 2), m4));
          y = _mm_or_si128(_mm_and_si128(_mm_srli_epi64(y, 8), m5), _mm_and_si128(_mm_slli_epi64(y, 4), m6));
          _mm_storel_epi64(reinterpret_cast<__m128i*>(into + i), _mm_packus_epi16(y, y));
        }
      }
#endif
      const auto byte = [&](long long k) {
        std::uint32_t v;
        std::memcpy(&v, bits + 2 * k, 4);
        return kBytes16.of[(v >> shift) & 0xFFFF];
      };
      for (; i + 4 <= fast; i += 4) {
        into[i] = byte(i);
        into[i + 1] = byte(i + 1);
        into[i + 2] = byte(i + 2);
        into[i + 3] = byte(i + 3);
      }
      for (; i < fast; ++i) into[i] = byte(i);
      for (; i < n; ++i) into[i] = static_cast<std::uint8_t>(MfmByte(cells, pos + 16 * i));
      length += static_cast<int>(n);
      pos += n * step;
      return;
    }
    for (; i < n; ++i) {
      const int byte = mfm ? MfmByte(cells, pos) : FmByte(cells, pos, width);
      const bool weak = anyWeak && cells.AnyWeak(pos, pos + step);
      for (int k = 0; k < copies() && length < longest; ++k) {
        if (weak) out.weak.push_back(length);
        to[length++] = static_cast<std::uint8_t>(byte);
      }
      pos += step;
    }
  };
  std::size_t next = 0;
  while (length < longest) {
    if (next < marks.size()) {
      const TrackMark& m = marks[next];
      if (pos + byteCells() <= startOf(m)) {
        run((startOf(m) - pos) / byteCells());
        continue;
      }
      // The mark's own alignment from its syncs on.
      ++next;
      pos = startOf(m);
      mfm = m.mfm;
      width = m.fmWidth;
      const int offset = length + (m.mfm ? kSyncCells / 16 : 0);
      int fieldBytes = 0;
      if (m.byte == kIdMark) {
        const int code = mfm ? MfmByte(cells, m.cell + 64) : FmByte(cells, m.cell + 64LL * width, width);
        if (code >= 0) size = FieldSize(code);
        out.ids.push_back({offset, m.mfm});
        fieldBytes = kIdFieldBytes;
      } else {
        fieldBytes = size + 3;
      }
      out.used = std::max(out.used, offset + fieldBytes * copies());
      continue;
    }
    if (pos + byteCells() > cells.count) break;
    run((cells.count - pos) / byteCells());
  }
  out.used = std::min(out.used, length);
  out.bytes.resize(static_cast<std::size_t>(length));
}

}  // namespace vorlip
