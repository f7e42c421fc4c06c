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
// The search looks at each byte of cells and the next, through tables of
// the places before them where each kind of mark can begin.
#include "image/hfe_tracks.h"

#include <algorithm>
#include <array>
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

int FieldSize(int sizeCode) { return 128 << (sizeCode & 3); }

// The search's tables: for every two bytes of cells, the offsets 0-7 back
// from the first at which three syncs (low byte) or a two-cell FM mark
// (high byte) can begin, the two bytes being the first whole ones of the
// pattern; for every byte, the same for one-cell FM marks.  Patterns begin
// at so few of them that a search looks at little more than each byte once;
// the tables are written only where a pattern can begin, so their other
// pages are never given memory.
std::uint16_t gPairStarts[65536];
std::uint8_t gByteStarts[256];

bool FillStartTables() {
  for (int d = 0; d < 8; ++d) {
    const auto pair = [&](std::uint64_t pattern) { return static_cast<std::size_t>((pattern >> d) & 0xFFFF); };
    gPairStarts[pair(kThreeSyncs)] = static_cast<std::uint16_t>(gPairStarts[pair(kThreeSyncs)] | (1 << d));
    for (const FmPattern& m : kFmMarks) {
      std::uint64_t doubled = 0;
      for (int j = 0; j < 16; ++j) doubled |= static_cast<std::uint64_t>((m.cells >> j) & 1) << (2 * j);
      for (const std::uint64_t pattern : {doubled, doubled << 1})
        gPairStarts[pair(pattern)] = static_cast<std::uint16_t>(gPairStarts[pair(pattern)] | (0x100 << d));
      const std::size_t byte = (m.cells >> d) & 0xFF;
      gByteStarts[byte] = static_cast<std::uint8_t>(gByteStarts[byte] | (1 << d));
    }
  }
  return true;
}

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

// The first mark at or after cell `from`.
bool NextMark(const TrackCells& cells, long long from, TrackMark& mark) {
  static const bool filled = FillStartTables();
  (void)filled;
  const std::uint8_t* bits = cells.bits.data();
  const std::size_t bytes = cells.bits.size();
  for (std::size_t i = static_cast<std::size_t>(from >> 3); 8 * static_cast<long long>(i) < cells.count; ++i) {
    const std::uint32_t pair = bits[i] | (i + 1 < bytes ? bits[i + 1] << 8 : 0u);
    const unsigned starts = gPairStarts[pair], fm1 = gByteStarts[bits[i]];
    if (!(starts | fm1)) continue;
    for (int d = 7; d >= 0; --d) {
      const long long c = 8 * static_cast<long long>(i) - d;
      if (c < from) continue;
      const int kinds = static_cast<int>(((starts >> d) & 1) | (((fm1 >> d) & 1) << 1) | (((starts >> (8 + d)) & 1) << 2));
      if (kinds && MarkAt(cells, c, kinds, mark)) return true;
    }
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

DmkTrack DecodeTrack(const TrackCells& cells, const std::vector<TrackMark>& marks, bool doubleRate, int longest) {
  DmkTrack out;
  out.bytes.reserve(static_cast<std::size_t>(std::max(0, longest)));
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
    n = std::min<long long>(n, (longest - static_cast<long long>(out.bytes.size())) / copies() + 1);
    if (n <= 0) return;
    const long long step = byteCells();
    const std::size_t b0 = static_cast<std::size_t>(pos >> 3);
    if (step == 16 && !anyWeak && b0 + 2 * static_cast<std::size_t>(n) + 8 < cells.bits.size()) {
      // One alignment for the whole run: two bytes of cells a byte, three
      // bytes from each eight read.
      n = std::min<long long>(n, longest - static_cast<long long>(out.bytes.size()));
      const std::uint8_t* bits = cells.bits.data() + b0;
      const int shift = static_cast<int>(pos & 7);
      const std::size_t at = out.bytes.size();
      out.bytes.resize(at + static_cast<std::size_t>(n));
      std::uint8_t* to = out.bytes.data() + at;
      const auto byte = [](std::uint64_t v) {
        return static_cast<std::uint8_t>(kDataNibbles[v & 0xFF] << 4 | kDataNibbles[(v >> 8) & 0xFF]);
      };
      long long i = 0;
      for (; i + 3 <= n; i += 3, bits += 6) {
        std::uint64_t w;
        std::memcpy(&w, bits, 8);
        // The data cells of three bytes, each byte's in the low half of its 16 bits.
        std::uint64_t x = (w >> shift >> 1) & 0x555555555555ULL;
        x = (x | (x >> 1)) & 0x333333333333ULL;
        x = (x | (x >> 2)) & 0x0F0F0F0F0F0FULL;
        x = (x | (x >> 4)) & 0x00FF00FF00FFULL;
        to[i] = kReversed[x & 0xFF];
        to[i + 1] = kReversed[(x >> 16) & 0xFF];
        to[i + 2] = kReversed[(x >> 32) & 0xFF];
      }
      for (; i < n; ++i, bits += 2) to[i] = byte((bits[0] | bits[1] << 8 | bits[2] << 16) >> shift);
      pos += n * step;
      return;
    }
    for (long long i = 0; i < n; ++i) {
      const int byte = mfm ? MfmByte(cells, pos) : FmByte(cells, pos, width);
      const bool weak = anyWeak && cells.AnyWeak(pos, pos + step);
      for (int k = 0; k < copies() && static_cast<int>(out.bytes.size()) < longest; ++k) {
        if (weak) out.weak.push_back(static_cast<int>(out.bytes.size()));
        out.bytes.push_back(static_cast<std::uint8_t>(byte));
      }
      pos += step;
    }
  };
  std::size_t next = 0;
  while (static_cast<int>(out.bytes.size()) < longest) {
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
      const int offset = static_cast<int>(out.bytes.size()) + (m.mfm ? kSyncCells / 16 : 0);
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
  out.used = std::min(out.used, static_cast<int>(out.bytes.size()));
  return out;
}

}  // namespace vorlip
