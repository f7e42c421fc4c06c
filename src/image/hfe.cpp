// HFE: the track files of floppy emulators (all numbers little-endian, a
// block is 512 bytes).
//   Header (block 0): 0x00 signature "HXCPICFE" (version 1, or 2 with
//   revision 1) or "HXCHFEV3" (version 3); 0x09 tracks (cylinders); 0x0A
//   sides; 0x0B track encoding (a hint only: the marks are decoded); 0x0C
//   bit rate in kbit/s (the file holds 2 x rate x 1000 cells a second);
//   0x12 the track list's offset in blocks.
//   Track list: per cylinder the offset of its first block and its length
//   in bytes, both sides together (2 bytes each).
//   Track data: from that block on, bytes 0-255 of each block belong to
//   side 0 and 256-511 to side 1; a side's stream is its halves joined, cut
//   to length / 2.  The first cell in time is bit 0 of each byte.
//   Version 3 puts opcodes in the stream (as stored, bit-reversed): 0x0F
//   NOP; 0x8F SETINDEX, the index is here; 0x4F SETBITRATE and a byte, the
//   cell time from here in periods of a 36 MHz clock (72 at 250 kbit/s);
//   0xCF SKIPBITS and a byte n, only the last 8 - n cells of the next byte
//   count; 0x2F RAND, a byte of weak cells.  Their parameter bytes are
//   stored bit-reversed as well (a SKIPBITS count that only reads as one
//   unreversed is taken so).
// The tracks become a DMK image in diskbuf: one record per cylinder and
// side (side 1 left out when it holds no ID), the records of a disk with
// any MFM mark at the double-density rate (an FM byte of two-cell FM cells
// written twice), else one byte for each FM byte; records of the length the
// standard DMK reading knows (6400 or 3264) when every field fits, else
// longer.  A track's stream that runs past the end of the file is cut there.
// The records are written over the file's own bytes where none lies on a
// stream still to be read (the file's bytes are not needed after).
#include "image/hfe.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "image/formats.h"
#include "image/hfe_tracks.h"

namespace vorlip {

namespace {

constexpr wide kBlock = 512;
constexpr char kVersion1[] = "HXCPICFE";
constexpr char kVersion3[] = "HXCHFEV3";
constexpr int kPointerTable = 128;
constexpr int kPointerEntries = 64;
constexpr int kLongestRecord = 16384;
constexpr int kNop = 0x0F, kSetIndex = 0x8F, kSetBitRate = 0x4F, kSkipBits = 0xCF, kRand = 0x2F;
constexpr int kDoubleDensityBit = 0x8000;
constexpr int kHeaderSingleSided = 0x10, kHeaderSingleDensity = 0x40;
constexpr int kClock = 18000;  // 36 MHz over 2000: the cell period times the rate in kbit/s
// The cells a side of version 1 can hold: a version-3 stream whose bit
// rates would make more is cut there.
constexpr long long kMostCells = 8LL * 32768;

bool Signature(const State& s, const char* text) {
  if (s.fileend < 8) return false;
  return std::memcmp(s.diskbuf.range(0, 8), text, 8) == 0;
}

int Word(const State& s, wide pos) { return s.diskbuf.at(pos) + 256 * s.diskbuf.at(pos + 1); }

std::uint8_t Reversed(std::uint8_t b) {
  b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Cells appended at a cell time that may differ from the file's.
class CellWriter {
 public:
  CellWriter(TrackCells& out, int basePeriod) : out_(out), base_(basePeriod), period_(basePeriod) {}

  void SetPeriod(int period) {
    // A period far from the file's is not a bit rate of these disks.
    if (period > 0 && period <= 8 * base_ && 8 * period >= base_) period_ = period;
  }
  void MarkIndex() { index_ = clock_ / base_; }
  long long Index() const { return index_; }

  void Cells(std::uint8_t byte, int from, bool weak) {
    if (period_ == base_ && !weak) {
      // At the file's own rate the cells go in as they are.
      const long long i = clock_ / base_;
      const int n = 8 - from;
      if (i + n >= kMostCells) return;
      clock_ += static_cast<long long>(n) * base_;
      Grow(i + n);
      const unsigned v = static_cast<unsigned>(byte) >> from;
      const std::size_t at = static_cast<std::size_t>(i >> 3);
      const int shift = static_cast<int>(i & 7);
      out_.bits[at] = static_cast<std::uint8_t>(out_.bits[at] | (v << shift));
      if (shift + n > 8) out_.bits[at + 1] = static_cast<std::uint8_t>(out_.bits[at + 1] | (v >> (8 - shift)));
      return;
    }
    if (period_ == 2 * base_ && !weak && clock_ % base_ == 0) {
      // At half the file's rate each cell is followed by an empty one.
      for (int k = from; k < 8; ++k) {
        const long long i = clock_ / base_;
        if (i + 2 >= kMostCells) return;
        clock_ += period_;
        Grow(i + 2);
        if ((byte >> k) & 1) out_.bits[static_cast<std::size_t>(i >> 3)] |= static_cast<std::uint8_t>(1 << (i & 7));
      }
      return;
    }
    for (int k = from; k < 8; ++k) {
      const long long i = clock_ / base_;
      if (i + 8 >= kMostCells) return;
      clock_ += period_;
      Grow(clock_ / base_);
      if ((byte >> k) & 1) out_.bits[static_cast<std::size_t>(i >> 3)] |= static_cast<std::uint8_t>(1 << (i & 7));
      if (weak) {
        if (out_.weak.empty()) out_.weak.assign(out_.bits.size(), 0);
        out_.weak[static_cast<std::size_t>(i >> 3)] |= static_cast<std::uint8_t>(1 << (i & 7));
      }
    }
  }

 private:
  void Grow(long long count) {
    out_.count = count;
    const std::size_t bytes = static_cast<std::size_t>((count + 7) / 8) + 1;
    if (bytes > out_.bits.size()) {
      const std::size_t size = std::max(bytes, 2 * out_.bits.size());
      out_.bits.resize(size, 0);
      if (!out_.weak.empty()) out_.weak.resize(size, 0);
    }
  }

  TrackCells& out_;
  const int base_;
  int period_;
  long long clock_ = 0;
  long long index_ = -1;
};

// The cells from `index` on, then those before it.
void StartAtIndex(TrackCells& c, long long index) {
  if (index <= 0 || index >= c.count) return;
  const auto rotate = [&](const std::vector<std::uint8_t>& from) {
    std::vector<std::uint8_t> to(from.size(), 0);
    // Cells `count` from `first` of `from` to `at` of `to`, a byte at a time.
    const auto move = [&](long long first, long long count, long long at) {
      for (long long k = 0; k < count;) {
        const long long i = first + k, j = at + k;
        const int n = static_cast<int>(std::min<long long>({8 - (i & 7), 8 - (j & 7), count - k}));
        const unsigned bits = (from[static_cast<std::size_t>(i >> 3)] >> (i & 7)) & ((1u << n) - 1);
        to[static_cast<std::size_t>(j >> 3)] = static_cast<std::uint8_t>(to[static_cast<std::size_t>(j >> 3)] | (bits << (j & 7)));
        k += n;
      }
    };
    move(index, c.count - index, 0);
    move(0, index, c.count - index);
    return to;
  };
  c.bits = rotate(c.bits);
  if (!c.weak.empty()) c.weak = rotate(c.weak);
}

struct Header {
  bool version3 = false;
  int cylinders = 0;
  int sides = 0;
  int rate = 250;
  wide trackList = 0;
  // Per cylinder the file offset of its blocks and the bytes of one side.
  std::vector<wide> first, length;
};

Header ReadHeader(const State& s) {
  if (s.fileend < kBlock) Fail("the HFE file is " + std::to_string(s.fileend) + " bytes long, shorter than its header");
  Header h;
  h.version3 = Signature(s, kVersion3);
  h.cylinders = s.diskbuf.at(9);
  h.sides = s.diskbuf.at(10);
  const int rate = Word(s, 12);
  if (rate > 0) h.rate = rate;
  h.trackList = Word(s, 0x12) * kBlock;
  if (h.cylinders == 0) Fail("the HFE file's header says it holds no tracks");
  if (h.sides < 1 || h.sides > 2) Fail("the HFE file's header says it has " + std::to_string(h.sides) + " sides");
  if (h.trackList + 4LL * h.cylinders > s.fileend)
    Fail(FailureKind::ReadPastImage, "the HFE file's track list runs past its end", s.fileend);
  for (int c = 0; c < h.cylinders; ++c) {
    h.first.push_back(Word(s, h.trackList + 4LL * c) * kBlock);
    h.length.push_back(Word(s, h.trackList + 4LL * c + 2) / 2);
  }
  return h;
}

// The cells of one side of one cylinder into `cells`; `stream` is room
// for the stored bytes (both kept from track to track).
void SideCells(const State& s, const Header& h, int cylinder, int side, std::vector<std::uint8_t>& stream,
               TrackCells& cells) {
  const wide first = h.first.at(static_cast<std::size_t>(cylinder));
  const wide length = h.length.at(static_cast<std::size_t>(cylinder));
  // The side's halves of the blocks, as far as the file holds them.
  std::vector<std::uint8_t>& to = h.version3 ? stream : cells.bits;
  to.clear();
  for (wide k = 0; k < length; k += 256) {
    const wide pos = first + (k / 256) * kBlock + side * 256;
    const wide n = std::min<wide>({256, length - k, static_cast<wide>(s.fileend) - pos});
    if (n <= 0) break;
    const std::uint8_t* half = s.diskbuf.range(pos, n);
    to.insert(to.end(), half, half + n);
    if (n < 256 && k + n < length) break;
  }
  cells.weak.clear();
  if (!h.version3) {
    cells.count = 8LL * static_cast<long long>(cells.bits.size());
    return;
  }
  cells.bits.assign(stream.size() + 1, 0);
  cells.count = 0;
  const int base = std::max(1, (kClock + h.rate / 2) / h.rate);
  CellWriter writer(cells, base);
  int skip = 0;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    const std::uint8_t b = stream[i];
    const bool hasParameter = i + 1 < stream.size();
    switch (b) {
      case kNop: continue;
      case kSetIndex: writer.MarkIndex(); continue;
      case kSetBitRate:
        if (hasParameter) writer.SetPeriod(Reversed(stream[++i]));
        continue;
      case kSkipBits:
        if (hasParameter) {
          const std::uint8_t n = stream[++i];
          skip = Reversed(n) < 8 ? Reversed(n) : n < 8 ? n : 0;
        }
        continue;
      case kRand: writer.Cells(0, skip, true); skip = 0; continue;
      default: writer.Cells(b, skip, false); skip = 0;
    }
  }
  StartAtIndex(cells, writer.Index());
}

// Puts a decoded track into its record of `L` bytes at `record`, every
// byte of the record written.
void PutRecord(ImageBytes& dmk, std::size_t record, int L, const DmkTrack& t, std::vector<int32>& weak) {
  const int room = L - kPointerTable;
  int entry = 0;
  for (const DmkTrack::Id& id : t.ids) {
    if (entry == kPointerEntries || id.offset >= room) break;
    const int value = (kPointerTable + id.offset) | (id.doubleDensity ? kDoubleDensityBit : 0);
    dmk[record + 2 * static_cast<std::size_t>(entry)] = static_cast<std::uint8_t>(value & 0xFF);
    dmk[record + 2 * static_cast<std::size_t>(entry) + 1] = static_cast<std::uint8_t>(value >> 8);
    ++entry;
  }
  std::fill(dmk.begin() + static_cast<std::ptrdiff_t>(record + 2 * static_cast<std::size_t>(entry)),
            dmk.begin() + static_cast<std::ptrdiff_t>(record + kPointerTable), 0);
  const std::size_t n = std::min(t.bytes.size(), static_cast<std::size_t>(room));
  const auto to = dmk.begin() + static_cast<std::ptrdiff_t>(record + kPointerTable);
  std::copy(t.bytes.begin(), t.bytes.begin() + static_cast<std::ptrdiff_t>(n), to);
  std::fill(to + static_cast<std::ptrdiff_t>(n), to + (L - kPointerTable), 0);
  for (int w : t.weak)
    if (w < room) weak.push_back(static_cast<int32>(record + kPointerTable + static_cast<std::size_t>(w)));
}

}  // namespace

bool LooksLikeHfe(const State& loaded) { return Signature(loaded, kVersion1) || Signature(loaded, kVersion3); }

void DecodeHfe(State& s) {
  const Header h = ReadHeader(s);
  // What the form of the records depends on, each from as few cells as
  // tell it: (on a file of more cylinders than the track tables hold) the
  // last cylinder with an ID, whether any track holds an MFM mark, whether
  // any side-1 track holds an ID.
  std::vector<std::uint8_t> stream;
  TrackCells cells;
  const auto has = [&](int c, int side, bool (*wanted)(const TrackMark&)) {
    SideCells(s, h, c, side, stream, cells);
    const std::vector<TrackMark> found = FindMarks(cells, wanted);
    return !found.empty() && wanted(found.back());
  };
  const auto mfm = [](const TrackMark& m) { return m.mfm; };
  const auto id = [](const TrackMark& m) { return m.byte == 0xFE; };
  int cylinders = h.cylinders;
  // Blank cylinders beyond what the track tables hold are left out.
  while (cylinders > kTrackTableSize) {
    bool ids = false;
    for (int side = 0; side < h.sides && !ids; ++side) ids = has(cylinders - 1, side, id);
    if (ids) break;
    --cylinders;
  }
  if (cylinders > kTrackTableSize)
    Fail(FailureKind::TooManyTracks, "HFE file of " + std::to_string(cylinders) + " cylinders, more than the " +
         std::to_string(kTrackTableSize) + " the track tables hold", cylinders);
  bool anyMfm = false, sideOneIds = false;
  for (int c = 0; c < cylinders && !anyMfm; ++c)
    for (int side = 0; side < h.sides && !anyMfm; ++side) anyMfm = has(c, side, mfm);
  for (int c = 0; c < cylinders && h.sides == 2 && !sideOneIds; ++c) sideOneIds = has(c, 1, id);
  const int sides = h.sides == 2 && sideOneIds ? 2 : 1;
  const std::size_t records = static_cast<std::size_t>(cylinders * sides);

  // Records of the standard length, unless a field runs past one: then all
  // of them as long as the longest track.
  const int standard = anyMfm ? kDmkDoubleDensityTrack : kDmkSingleDensityTrack;
  const auto image = [&](int L) {
    ImageBytes dmk(kDmkHeaderSize + static_cast<std::size_t>(L) * records + 1);
    dmk[1] = static_cast<std::uint8_t>(cylinders);
    dmk[2] = static_cast<std::uint8_t>(L & 0xFF);
    dmk[3] = static_cast<std::uint8_t>(L >> 8);
    dmk[4] = static_cast<std::uint8_t>((sides == 1 ? kHeaderSingleSided : 0) | (anyMfm ? 0 : kHeaderSingleDensity));
    return dmk;
  };
  const auto decode = [&](std::size_t r, DmkTrack& t) {
    const int c = static_cast<int>(r) / sides, side = static_cast<int>(r) % sides;
    SideCells(s, h, c, side, stream, cells);
    DecodeTrack(cells, FindMarks(cells), anyMfm, kLongestRecord - kPointerTable, t);
  };
  int L = standard;
  // The records of a cylinder, decoded from both its sides, go over the
  // file's own bytes where they lie before every stream still to be read,
  // else into a buffer of their own.
  const wide standardSize = kDmkHeaderSize + static_cast<wide>(L) * static_cast<wide>(records);
  bool inPlace = standardSize < s.diskbuf.size();
  for (int c = 0; c < cylinders && inPlace; ++c) {
    const wide end = kDmkHeaderSize + static_cast<wide>(L) * (c + 1) * sides;
    for (int later = c + 1; later < cylinders && inPlace; ++later)
      inPlace = h.length[static_cast<std::size_t>(later)] <= 0 || h.first[static_cast<std::size_t>(later)] >= end;
  }
  ImageBytes own;
  if (!inPlace) own = image(L);
  ImageBytes& dmk = inPlace ? s.diskbuf.bytes() : own;
  // What a record of standard length leaves out of its track, for laying
  // the written tracks out again should a later one not fit.
  struct Left {
    std::size_t size = 0;
    std::vector<std::uint8_t> tail;
    std::vector<DmkTrack::Id> ids;
    std::vector<int> weak;
  };
  std::vector<Left> left;
  std::vector<int32> weak;
  DmkTrack cylinder[2];
  bool fits = true;
  std::size_t written = 0;
  while (written < records && fits) {
    for (int side = 0; side < sides && fits; ++side) {
      decode(written + static_cast<std::size_t>(side), cylinder[side]);
      fits = cylinder[side].used <= standard - kPointerTable;
    }
    for (int side = 0; side < sides && fits; ++side, ++written) {
      const DmkTrack& track = cylinder[side];
      if (inPlace) {
        Left l{track.bytes.size(), {}, track.ids, track.weak};
        if (track.bytes.size() > static_cast<std::size_t>(L - kPointerTable))
          l.tail.assign(track.bytes.begin() + (L - kPointerTable), track.bytes.end());
        left.push_back(std::move(l));
      }
      PutRecord(dmk, kDmkHeaderSize + written * static_cast<std::size_t>(L), L, track, weak);
    }
  }
  if (!fits) {
    std::vector<DmkTrack> tracks(records);
    int longest = 0;
    for (std::size_t r = 0; r < records; ++r) {
      if (r < written && inPlace) {
        // Its stream is written over: the track again from its record.
        DmkTrack& t = tracks[r];
        const Left& l = left[r];
        const auto from = dmk.begin() + static_cast<std::ptrdiff_t>(kDmkHeaderSize + r * static_cast<std::size_t>(L) + kPointerTable);
        t.bytes.assign(from, from + static_cast<std::ptrdiff_t>(std::min<std::size_t>(l.size, static_cast<std::size_t>(L - kPointerTable))));
        t.bytes.insert(t.bytes.end(), l.tail.begin(), l.tail.end());
        t.ids = l.ids;
        t.weak = l.weak;
      } else {
        decode(r, tracks[r]);
      }
      longest = std::max(longest, static_cast<int>(tracks[r].bytes.size()));
    }
    L = longest + kPointerTable;
    own = image(L);
    weak.clear();
    for (std::size_t r = 0; r < records; ++r) PutRecord(own, kDmkHeaderSize + r * static_cast<std::size_t>(L), L, tracks[r], weak);
    inPlace = false;
  }

  wide size = 0;
  if (inPlace) {
    // The header, then the image cut to its records and its zero byte.
    const ImageBytes header = image(0);
    size = standardSize;
    ImageBytes& bytes = s.diskbuf.bytes();
    std::copy(header.begin(), header.begin() + kDmkHeaderSize, bytes.begin());
    bytes[2] = static_cast<std::uint8_t>(L & 0xFF);
    bytes[3] = static_cast<std::uint8_t>(L >> 8);
    bytes.resize(static_cast<std::size_t>(size));
    bytes.push_back(0);
  } else {
    size = static_cast<wide>(own.size()) - 1;
    s.diskbuf.bytes().swap(own);
  }
  s.fileend = Checked32(size);
  if (s.filebuf.size() < size + 1) s.filebuf.Replace(static_cast<std::size_t>(size) + 1);
  s.extra.hfe = true;
  s.extra.hfeWeakBytes = std::move(weak);
}

bool HasWeakBytes(const State& s, wide first, wide last) {
  const std::vector<int32>& weak = s.extra.hfeWeakBytes;
  const auto at = std::lower_bound(weak.begin(), weak.end(), first);
  return at != weak.end() && *at <= last;
}

}  // namespace vorlip
