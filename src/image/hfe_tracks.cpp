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
// other cell of a pair than the rest, or inside an MFM sector's fields.
#include "image/hfe_tracks.h"

#include <algorithm>
#include <array>

namespace vorlip {

namespace {

constexpr unsigned kMfmSync = 0x4489;
constexpr int kSyncCells = 48;  // three syncs before an MFM mark
constexpr int kIdMark = 0xFE;
constexpr int kIdFieldBytes = 7;  // the mark, track, side, sector, size code, CRC

struct FmPattern {
  unsigned cells;
  int byte;
};
constexpr std::array<FmPattern, 5> kFmMarks = {
    {{0xF57E, 0xFE}, {0xF56F, 0xFB}, {0xF56E, 0xFA}, {0xF56B, 0xF9}, {0xF56A, 0xF8}}};

bool IsMark(int byte) { return byte == kIdMark || (byte >= 0xF8 && byte <= 0xFB); }

// The byte of 16 MFM cells from `p`; -1 past the end.
int MfmByte(const TrackCells& c, long long p) {
  if (p < 0 || p + 16 > c.count) return -1;
  int v = 0;
  for (int k = 0; k < 8; ++k) v = (v << 1) | static_cast<int>(c.Cell(p + 2 * k + 1));
  return v;
}

bool FmCell(const TrackCells& c, long long p, int width) {
  for (int i = 0; i < width; ++i)
    if (c.Cell(p + i)) return true;
  return false;
}

// The byte of 16 FM cells of `width` cells each from `p`; -1 past the end.
int FmByte(const TrackCells& c, long long p, int width) {
  if (p < 0 || p + 16LL * width > c.count) return -1;
  int v = 0;
  for (int k = 0; k < 8; ++k) v = (v << 1) | static_cast<int>(FmCell(c, p + static_cast<long long>(width) * (2 * k + 1), width));
  return v;
}

int FieldSize(int sizeCode) { return 128 << (sizeCode & 3); }

struct Span {
  long long from, to;
};

void FindMfmMarks(const TrackCells& c, std::vector<TrackMark>& marks) {
  std::uint64_t reg = 0;
  for (long long i = 0; i < c.count; ++i) {
    reg = (reg << 1) | static_cast<std::uint64_t>(c.Cell(i));
    if (i + 1 < kSyncCells || (reg & 0xFFFF) != kMfmSync || ((reg >> 16) & 0xFFFF) != kMfmSync || ((reg >> 32) & 0xFFFF) != kMfmSync) continue;
    const int byte = MfmByte(c, i + 1);
    if (IsMark(byte)) marks.push_back({i + 1, true, 1, byte});
  }
}

// Whether every transition of the cells from .. to-1 falls on cells of one
// parity, as on FM written with each cell twice.
bool OnePhase(const TrackCells& c, long long from, long long to) {
  int seen = -1;
  for (long long i = from; i < to; ++i)
    if (c.Cell(i)) {
      const int parity = static_cast<int>(i & 1);
      if (seen >= 0 && parity != seen) return false;
      seen = parity;
    }
  return true;
}

void FindFmMarks(const TrackCells& c, int width, const std::vector<Span>& mfmFields, std::vector<TrackMark>& marks) {
  unsigned reg = 0;
  const long long cells = c.count / width;
  for (long long j = 0; j < cells; ++j) {
    reg = ((reg << 1) | static_cast<unsigned>(FmCell(c, j * width, width))) & 0xFFFF;
    if ((reg & 0xF500) != 0xF500) continue;
    for (const FmPattern& m : kFmMarks) {
      if (reg != m.cells) continue;
      const long long start = (j - 15) * width;
      if (width == 2 && !OnePhase(c, start, start + 32)) break;
      const bool inside = std::any_of(mfmFields.begin(), mfmFields.end(),
                                      [&](const Span& s) { return start >= s.from && start < s.to; });
      if (!inside) marks.push_back({start, false, width, m.byte});
      break;
    }
  }
}

}  // namespace

bool TrackCells::AnyWeak(long long from, long long to) const {
  if (weak.empty()) return false;
  for (long long i = std::max(0LL, from); i < to && i < count; ++i)
    if ((weak[static_cast<std::size_t>(i >> 3)] >> (i & 7)) & 1) return true;
  return false;
}

std::vector<TrackMark> FindMarks(const TrackCells& cells) {
  std::vector<TrackMark> marks;
  FindMfmMarks(cells, marks);
  // The cells of every MFM sector: an ID field, a data field of the size
  // its ID gives (256 bytes without one), syncs included.
  std::vector<Span> fields;
  int size = 256;
  for (const TrackMark& m : marks) {
    if (m.byte == kIdMark) {
      const int code = MfmByte(cells, m.cell + 16 * 4);
      if (code >= 0) size = FieldSize(code);
      fields.push_back({m.cell - kSyncCells, m.cell + 16LL * kIdFieldBytes});
    } else {
      fields.push_back({m.cell - kSyncCells, m.cell + 16LL * (size + 3)});
    }
  }
  FindFmMarks(cells, 1, fields, marks);
  FindFmMarks(cells, 2, fields, marks);
  std::stable_sort(marks.begin(), marks.end(), [](const TrackMark& a, const TrackMark& b) { return a.cell < b.cell; });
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
  const auto emit = [&] {
    const int byte = mfm ? MfmByte(cells, pos) : FmByte(cells, pos, width);
    const bool weak = cells.AnyWeak(pos, pos + byteCells());
    for (int k = 0; k < copies() && static_cast<int>(out.bytes.size()) < longest; ++k) {
      if (weak) out.weak.push_back(static_cast<int>(out.bytes.size()));
      out.bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    pos += byteCells();
  };
  std::size_t next = 0;
  while (static_cast<int>(out.bytes.size()) < longest) {
    if (next < marks.size()) {
      const TrackMark& m = marks[next];
      if (pos + byteCells() <= startOf(m)) {
        emit();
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
    emit();
  }
  out.used = std::min(out.used, static_cast<int>(out.bytes.size()));
  return out;
}

}  // namespace vorlip
