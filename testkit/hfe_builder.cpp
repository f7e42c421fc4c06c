/*
 * Turns a DMK file held in memory into an HFE file by replaying each track record as bit cells.
 * ToHfe scans the pointer tables to settle one cell rate for the whole file, then encodes track by
 * track. Encode also notes where each record byte landed, and flipped and weak cells are found
 * through that map, so damage goes in after encoding and before Packer makes stored bytes. The
 * finished streams wait in memory because a cylinder's block count depends on its longer side.
 */
#include "testkit/hfe_builder.h"

#include <algorithm>
#include <stdexcept>

namespace vorlip::testing {

namespace {

constexpr int kTable = 128;
constexpr int kNop = 0x0F, kSetIndex = 0x8F, kSetBitRate = 0x4F, kSkipBits = 0xCF, kRand = 0x2F;
constexpr int kIndexCell = 800;  // where version-3 tracks with opcodes start

// Mirrors the eight bits, because the operands of SETBITRATE and SKIPBITS are stored first bit
// lowest, like the cells: 3 becomes 0xC0 and 72 becomes 0x12.
std::uint8_t Reversed(int value) {
  std::uint8_t r = 0;
  for (int k = 0; k < 8; ++k)
    if ((value >> k) & 1) r = static_cast<std::uint8_t>(r | (1 << (7 - k)));
  return r;
}

// An address mark and the encoding that holds from it to the next one. An MFM region starts three
// bytes early, since those bytes become the syncs.
struct Mark {
  int offset = 0;
  bool mfm = false;
  bool doubled = false;  // single density, every byte written twice
  int Start() const { return mfm ? offset - 3 : offset; }
};

// Where a DMK byte's cells are: the first, and the cells of one FM cell (0: MFM).
struct Placed {
  std::size_t cell = 0;
  int fmWidth = 0;
};

// Appends cells in time order. previous_ carries the last data bit across calls, because the first
// MFM clock of a byte depends on the byte before.
class TrackWriter {
 public:
  std::vector<bool> cells;
  std::vector<Placed> placed;  // by record offset

  void Mfm(int value) {
    for (int k = 7; k >= 0; --k) {
      const bool bit = (value >> k) & 1;
      cells.push_back(!previous_ && !bit);
      cells.push_back(bit);
      previous_ = bit;
    }
  }
  void Sync() {
    // The 16 cells of 0xA1 with one clock left out, which Mfm cannot produce. The last data bit is
    // 1, hence previous_ below.
    for (int k = 15; k >= 0; --k) cells.push_back((0x4489 >> k) & 1);
    previous_ = true;
  }
  void Fm(int value, int clock, int width) {
    for (int k = 7; k >= 0; --k) {
      Cell((clock >> k) & 1, width);
      Cell((value >> k) & 1, width);
    }
    previous_ = value & 1;
  }

 private:
  void Cell(bool transition, int width) {
    cells.push_back(transition);
    for (int i = 1; i < width; ++i) cells.push_back(false);
  }
  bool previous_ = false;
};

std::vector<Mark> MarksOf(const Bytes& r, bool doubleRate) {
  std::vector<Mark> marks;
  for (int j = 0; j < 64; ++j) {
    const int v = r[static_cast<std::size_t>(2 * j)] | r[static_cast<std::size_t>(2 * j + 1)] << 8;
    const int P = v & 0x7FFF;
    if (P == 0) break;
    const bool dd = (v & 0x8000) != 0;
    // Single-density bytes written twice show 0xFE at both P and P+1; distances behind such a mark
    // then count in steps of two.
    const bool doubled = !dd && doubleRate && r[static_cast<std::size_t>(P + 1)] == 0xFE;
    const int step = doubled ? 2 : 1;
    marks.push_back({P, dd, doubled});
    // The search begins past the seven bytes of mark, ID and CRC. ToDmk puts the data mark at 44
    // or 24, so the limits still find one that is 6 bytes late in double density or 13 in single.
    for (int d = 7; d <= (dd ? 50 : 37); ++d) {
      const std::size_t at = static_cast<std::size_t>(P + step * d);
      if (at < r.size() && r[at] >= 0xF8 && r[at] <= 0xFB) {
        marks.push_back({P + step * d, dd, doubled});
        break;
      }
    }
  }
  // Encode passes the marks once from left to right, so they must be in offset order.
  std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.offset < b.offset; });
  return marks;
}

// The cells of one record's track bytes.
TrackWriter Encode(const Bytes& r, bool doubleRate, int singleWidth) {
  TrackWriter w;
  const std::vector<Mark> marks = MarksOf(r, doubleRate);
  const int L = static_cast<int>(r.size());
  w.placed.resize(r.size());
  std::size_t k = 0;  // the first mark not yet passed
  for (int i = kTable; i < L;) {
    while (k < marks.size() && marks[k].Start() <= i) ++k;
    // The last mark passed sets the encoding. Bytes before the first mark borrow that mark's, and
    // a record without marks follows the file's rate.
    const Mark* region = k > 0 ? &marks[k - 1] : marks.empty() ? nullptr : &marks[0];
    const int end = k < marks.size() ? marks[k].Start() : L;
    const bool mfm = region ? region->mfm : doubleRate;
    const int value = r[static_cast<std::size_t>(i)];
    w.placed[static_cast<std::size_t>(i)] = {w.cells.size(), mfm ? 0 : 1};
    if (mfm) {
      // These three bytes become syncs whatever the record holds; ToDmk leaves gap bytes there. k
      // > 0 also keeps a null region from being read.
      const bool sync = k > 0 && i >= region->offset - 3 && i < region->offset;
      if (sync) w.Sync(); else w.Mfm(value);
      ++i;
      continue;
    }
    const bool isMark = region && i == region->offset;
    const int clock = isMark ? 0xC7 : 0xFF;
    // A doubled pair becomes one FM byte with two-cell-wide cells, and both offsets point to it. A
    // single byte left before the next region has no partner and is written alone.
    if (region && region->doubled && end - i >= 2) {
      w.placed[static_cast<std::size_t>(i)].fmWidth = 2;
      w.placed[static_cast<std::size_t>(i + 1)] = w.placed[static_cast<std::size_t>(i)];
      w.Fm(value, clock, 2);
      i += 2;
      continue;
    }
    const int width = doubleRate ? 1 : singleWidth;
    w.placed[static_cast<std::size_t>(i)].fmWidth = width;
    w.Fm(value, clock, width);
    ++i;
  }
  return w;
}

void Flip(TrackWriter& w, int offset) {
  const Placed p = w.placed.at(static_cast<std::size_t>(offset));
  if (p.fmWidth == 0) {
    w.cells[p.cell + 1] = !w.cells[p.cell + 1];
    return;
  }
  const std::size_t data = p.cell + static_cast<std::size_t>(p.fmWidth);
  // The whole cell group counts as one bit: any transition in it is cleared, and an empty group
  // gets one at its start, where Cell puts it.
  bool any = false;
  for (int i = 0; i < p.fmWidth; ++i) any = any || w.cells[data + static_cast<std::size_t>(i)];
  for (int i = 0; i < p.fmWidth; ++i) w.cells[data + static_cast<std::size_t>(i)] = false;
  if (!any) w.cells[data] = true;
}

// Stored bytes of a track's cells: cells from .. to-1, 8 a byte, the first
// in time in bit 0; a remainder first, through SKIPBITS; cells in `weak`
// written as RAND.
class Packer {
 public:
  Packer(const std::vector<bool>& cells, const std::vector<bool>& weak) : cells_(cells), weak_(weak) {}
  Bytes out;

  void Cells(std::size_t from, std::size_t to) {
    // For 13 cells the remainder is 5: SKIPBITS, the operand 3 mirrored to 0xC0, then a byte with
    // three ignored bits and cells 0-4 in bits 3-7. Cells 5-12 fill a plain byte.
    const std::size_t rest = (to - from) % 8;
    if (rest) {
      out.push_back(kSkipBits);
      out.push_back(Reversed(static_cast<int>(8 - rest)));
      // Cells that do not count, some set to show they are not read (never
      // all of bits 0-3, which would make an opcode of the byte).
      std::uint8_t b = static_cast<std::uint8_t>(0x55 & (0xFF >> rest));
      for (std::size_t i = 0; i < rest; ++i)
        if (cells_[from + i]) b = static_cast<std::uint8_t>(b | (1 << (8 - rest + i)));
      out.push_back(b);
      from += rest;
    }
    for (std::size_t at = from; at < to; at += 8) {
      bool weak = false;
      std::uint8_t b = 0;
      for (std::size_t i = 0; i < 8; ++i) {
        if (cells_[at + i]) b = static_cast<std::uint8_t>(b | (1 << i));
        weak = weak || weak_[at + i];
      }
      out.push_back(weak ? static_cast<std::uint8_t>(kRand) : b);
    }
  }

 private:
  const std::vector<bool>& cells_;
  const std::vector<bool>& weak_;
};

}  // namespace

Bytes ToHfe(const Bytes& dmk, const HfeOptions& o) {
  if (dmk.size() < 16) throw std::invalid_argument("not a DMK file");
  const int L = dmk[2] | dmk[3] << 8;
  const int sides = (dmk[4] & 0x10) ? 1 : 2;
  const int records = static_cast<int>((dmk.size() - 16) / static_cast<std::size_t>(L));
  // The header's count can be lower than the records present, as with ToDmk's unformatted tracks,
  // or higher; the larger number wins.
  const int cylinders = std::max<int>(dmk[1], (records + sides - 1) / sides);
  bool doubleRate = false;
  for (int rec = 0; rec < records; ++rec)
    for (int j = 0; j < 64; ++j) {
      const std::size_t at = 16 + static_cast<std::size_t>(rec) * static_cast<std::size_t>(L) + 2 * static_cast<std::size_t>(j);
      const int v = dmk[at] | dmk[at + 1] << 8;
      if (v == 0) break;
      // A double-density ID, or a single-density one written twice.
      const std::size_t id = 16 + static_cast<std::size_t>(rec) * static_cast<std::size_t>(L) + static_cast<std::size_t>(v & 0x7FFF);
      if ((v & 0x8000) || (id + 1 < dmk.size() && dmk[id + 1] == 0xFE)) doubleRate = true;
    }
  const bool v3 = o.version == 3;
  const bool halfRateFm = v3 && o.opcodes && !doubleRate && o.rate >= 200;
  const int singleWidth = halfRateFm ? 1 : o.rate >= 200 ? 2 : 1;
  const int period = 18000 / o.rate;

  std::vector<Bytes> streams;  // cylinder by cylinder, side 0 then 1
  for (int c = 0; c < cylinders; ++c)
    for (int side = 0; side < sides; ++side) {
      const int rec = c * sides + side;
      Bytes r(static_cast<std::size_t>(L), 0);
      if (rec < records) {
        const auto begin = dmk.begin() + 16 + static_cast<std::ptrdiff_t>(rec) * L;
        std::copy(begin, begin + L, r.begin());
      }
      TrackWriter w = Encode(r, doubleRate, singleWidth);
      std::vector<bool> weak(w.cells.size(), false);
      for (const HfeByte& b : o.flippedCells)
        if (b.cylinder == c && b.side == side) Flip(w, b.offset);
      for (const HfeByte& b : o.weakBytes)
        if (b.cylinder == c && b.side == side) {
          if (!v3) throw std::invalid_argument("weak cells need version 3");
          const Placed p = w.placed.at(static_cast<std::size_t>(b.offset));
          const std::size_t n = p.fmWidth == 0 ? 16 : 16 * static_cast<std::size_t>(p.fmWidth);
          for (std::size_t i = p.cell; i < p.cell + n && i < weak.size(); ++i) weak[i] = true;
        }
      Packer pack(w.cells, weak);
      const std::size_t count = w.cells.size();
      if (v3 && o.opcodes && count > kIndexCell) {
        pack.out.push_back(kSetBitRate);
        pack.out.push_back(Reversed(halfRateFm ? 2 * period : period));
        // The stream starts 800 cells into the track, and cell 0 follows SETINDEX. Splitting at 13
        // leaves remainders of 5 and 3 cells, so SKIPBITS is used twice; the run from 800 is a
        // multiple of 8.
        pack.Cells(kIndexCell, count);
        pack.out.push_back(kSetIndex);
        pack.out.push_back(kNop);
        pack.out.push_back(kNop);
        pack.Cells(0, 13);
        pack.Cells(13, kIndexCell);
      } else {
        pack.Cells(0, count);
      }
      streams.push_back(pack.out);
    }

  // Header, track list, then each cylinder's blocks, the sides interleaved
  // by halves.
  Bytes out(512, 0xFF);
  const std::string signature = v3 ? "HXCHFEV3" : "HXCPICFE";
  std::copy(signature.begin(), signature.end(), out.begin());
  out[8] = 0;
  out[9] = static_cast<std::uint8_t>(cylinders);
  out[10] = static_cast<std::uint8_t>(sides);
  out[11] = doubleRate ? 0 : 2;
  out[12] = static_cast<std::uint8_t>(o.rate & 0xFF);
  out[13] = static_cast<std::uint8_t>(o.rate >> 8);
  out[14] = 44;  // 300 rpm
  out[15] = 1;
  out[16] = 7;
  out[17] = 1;
  const int listBlocks = (4 * cylinders + 511) / 512;
  out[18] = 1;
  out[19] = 0;
  out.resize(512 * static_cast<std::size_t>(1 + listBlocks), 0xFF);
  const std::uint8_t pad = v3 ? kNop : 0xAA;
  for (int c = 0; c < cylinders; ++c) {
    std::size_t half = 0;
    for (int side = 0; side < sides; ++side) half = std::max(half, streams[static_cast<std::size_t>(c * sides + side)].size());
    // Each 512-byte block holds 256 bytes of side 0, then 256 of side 1. A 6400-byte MFM record in
    // version 1 gives 12544 bytes a side, so 49 blocks and a listed length of 25088. A shorter
    // side keeps the padding.
    const std::size_t blocks = (half + 255) / 256;
    const std::size_t first = out.size() / 512;
    const std::size_t entry = 512 + 4 * static_cast<std::size_t>(c);
    out[entry] = static_cast<std::uint8_t>(first & 0xFF);
    out[entry + 1] = static_cast<std::uint8_t>(first >> 8);
    out[entry + 2] = static_cast<std::uint8_t>((2 * half) & 0xFF);
    out[entry + 3] = static_cast<std::uint8_t>((2 * half) >> 8);
    out.resize(out.size() + 512 * blocks, pad);
    for (int side = 0; side < sides; ++side) {
      const Bytes& st = streams[static_cast<std::size_t>(c * sides + side)];
      for (std::size_t k = 0; k < st.size(); ++k) out[512 * (first + k / 256) + 256 * static_cast<std::size_t>(side) + k % 256] = st[k];
    }
  }
  return out;
}

}  // namespace vorlip::testing
