/*
 * Turns a disk in memory into a DMK image with adjustable layout, and builds a set of whole disks
 * with the files a reader should find on them. ToOtherToolsDmk writes the header and groups
 * neighbouring sectors into track records; Record places them and fills the offset table, and
 * PutSector writes the bytes and CRCs of one. KindBuilder prepares the disks in a fixed order:
 * tracks first, then the directory, then markers and files. Each file goes both into the directory
 * and into the list of expected contents.
 */
#include "testkit/other_tools_dmk.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vorlip::testing {

namespace {

constexpr int kTableBytes = 128;
constexpr int kGapBefore = 16;
constexpr int kGapBetween = 20;

// One sector at record offset P: ID, gap, data mark, data, CRC, each byte
// written `step` times.
void PutSector(Bytes& r, int P, const RecordedSector& s, int trackByte, int step, int distance, bool dd) {
  // Positions are counted in units, one recorded byte each, so the same layout serves plain
  // sectors and doubled ones, where a unit takes two bytes.
  auto put = [&](int unit, int value) {
    for (int k = 0; k < step; ++k) r[static_cast<std::size_t>(P + step * unit + k)] = static_cast<std::uint8_t>(value);
  };
  const Bytes id = {0xFE, static_cast<std::uint8_t>(trackByte), static_cast<std::uint8_t>(s.side),
                    static_cast<std::uint8_t>(s.number), 1};
  // The CRC covers the ID as written, odd track byte included, so such an ID still has a matching
  // CRC. A bad one has a bit flipped in both bytes.
  const std::uint16_t idCrc = static_cast<std::uint16_t>(FieldCrc(dd, id) ^ (s.badIdCrc ? 0x0101 : 0));
  for (int u = 0; u < 5; ++u) put(u, id[static_cast<std::size_t>(u)]);
  put(5, idCrc >> 8);
  put(6, idCrc & 0xFF);
  // Fills the space between the ID's CRC and the data mark. In double density the three bytes
  // before the mark are 0xA1, so the distance must be at least 10 to fit them all.
  for (int u = 7; u < distance; ++u) put(u, dd ? (u >= distance - 3 ? 0xA1 : 0x4E) : 0xFF);
  Bytes field(257);
  field[0] = static_cast<std::uint8_t>(s.dirMark ? 0xFA : 0xFB);
  // The sector must hold at least 256 bytes; more are ignored.
  std::copy(s.data.begin(), s.data.begin() + 256, field.begin() + 1);
  const std::uint16_t dataCrc = static_cast<std::uint16_t>(FieldCrc(dd, field) ^ (s.badDataCrc ? 0x0101 : 0));
  for (int u = 0; u < 257; ++u) put(distance + u, field[static_cast<std::size_t>(u)]);
  put(distance + 257, dataCrc >> 8);
  put(distance + 258, dataCrc & 0xFF);
}

Bytes Record(const std::vector<const RecordedSector*>& sectors, const OtherToolsDmkOptions& o) {
  const int L = o.trackLength;
  Bytes r(static_cast<std::size_t>(L), 0x4E);
  for (int i = 0; i < kTableBytes; ++i) r[static_cast<std::size_t>(i)] = 0;
  int pos = kTableBytes + kGapBefore;
  for (std::size_t k = 0; k < sectors.size(); ++k) {
    const RecordedSector& s = *sectors[k];
    const bool dd = s.doubleDensity;
    const int step = !dd && o.doubleSingleDensity && !o.singleDensityOnly ? 2 : 1;
    const int distance = dd ? o.doubleDensityMarkDistance : o.singleDensityMarkDistance;
    // Mark, 256 data bytes and two CRC bytes make the 259. At the default distances a
    // double-density sector takes 44 + 259 = 303 bytes, a doubled single-density one 2 * (24 +
    // 259) = 566.
    const int size = step * (distance + 259);
    // Checked before writing: the table has 64 two-byte entries, and the sector must end inside
    // the record.
    if (k >= 64 || pos + size > L) throw std::invalid_argument("too many sectors for this track length");
    // Offsets count from the start of the record, table included, and bit 15 tells double density.
    // The first sector lies at 144, so its entry is 0x8090, low byte first.
    const int entry = pos | (dd ? 0x8000 : 0);
    r[2 * k] = static_cast<std::uint8_t>(entry & 0xFF);
    r[2 * k + 1] = static_cast<std::uint8_t>(entry >> 8);
    const int trackByte = s.track == o.oddTrackByteOn ? o.oddTrackByte : s.track;
    PutSector(r, pos, s, trackByte, step, distance, dd);
    pos += size + kGapBetween;
  }
  return r;
}

// A disk laid out track by track; logical numbers are storage positions.
class KindBuilder {
 public:
  // `perSide` sectors on each of `sides` sides of track t, numbered from 0.
  KindBuilder& Track(int t, int sides, int perSide, bool dd) {
    // Looked up by track number, so tracks must be added from 0 upwards without gaps.
    starts_.push_back(static_cast<int>(disk_.sectors.size()));
    for (int side = 0; side < sides; ++side)
      for (int k = 0; k < perSide; ++k) {
        RecordedSector s;
        s.track = t;
        s.side = side;
        s.number = k;
        s.doubleDensity = dd;
        disk_.sectors.push_back(s);
      }
    return *this;
  }
  KindBuilder& Tracks(int from, int to, int sides, int perSide, bool dd) {
    for (int t = from; t <= to; ++t) Track(t, sides, perSide, dd);
    return *this;
  }

  int Start(int t) const { return starts_.at(static_cast<std::size_t>(t)); }

  // Every sector filled with the pattern of its logical number; then the
  // directory marks on first .. first+count-1, the entry sectors empty.
  KindBuilder& Directory(int first, int count) {
    // Refills the whole disk, so Newdos and File, which write into sectors, have to follow.
    FillWithPatterns(disk_);
    for (int L = first; L < first + count; ++L) {
      disk_.Logical(L).dirMark = true;
      if (L >= first + 2) disk_.Data(L) = Bytes(256, 0);
    }
    firstEntrySector_ = first + 2;
    return *this;
  }

  KindBuilder& StrayMark(int L) {
    disk_.Logical(L).dirMark = true;
    return *this;
  }

  // The Newdos/80 marker in the third sector of track t, side 0, and byte 2
  // of the boot sector naming the directory's lump.
  KindBuilder& Newdos(int t, int lumpFactor, int directoryLump) {
    Bytes& d = disk_.Data(Start(t) + 2);
    d[239] = 0xA5;
    d[5] = static_cast<std::uint8_t>(lumpFactor);
    disk_.Data(0)[2] = static_cast<std::uint8_t>(directoryLump);
    return *this;
  }

  // An entry in slot `slot` of the first entry sector whose file is the
  // sectors `sectors` (cut to `records`).
  KindBuilder& File(OtherToolsDisk& kind, int slot, const std::string& name, const std::string& ext, Bytes extents,
                    int first, int last, int records) {
    PutEntry(disk_, firstEntrySector_, slot,
             {.status = 0x10, .name = name, .ext = ext, .records = records, .extentBytes = std::move(extents)});
    // The range must match the extents; nothing here compares them. BETA/TXT is allotted 90-101
    // but has 10 records, so its copy ends with sector 99.
    Bytes data = Patterns(first, last);
    data.resize(static_cast<std::size_t>(records) * 256);
    kind.files.push_back({(name + "        ").substr(0, 8) + " " + (ext + "   ").substr(0, 3), data});
    return *this;
  }

  const Disk& disk() const { return disk_; }

 private:
  Disk disk_;
  std::vector<int> starts_;
  int firstEntrySector_ = 0;
};

// The low five bits hold the count less one, and 0xFF ends the list. Three granules from granule 1
// give 0x22; on track 20, with 18 sectors a track and six a granule, those are sectors 366-383.
Bytes OnlyExtent(int t, int granule, int granules) {
  return {static_cast<std::uint8_t>(t), static_cast<std::uint8_t>((granule << 5) | (granules - 1)), 0xFF};
}

const char* const kSingleSided18 = " 40 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 6";

// 40 tracks of 18 double-density sectors, one side, the directory on track
// 17 (or where `directory` says), two files on tracks 20 and 5.
OtherToolsDisk SingleSided18(std::string name, const OtherToolsDmkOptions& o, int directory = 17 * 18,
                             int marked = 18) {
  OtherToolsDisk kind;
  kind.name = std::move(name);
  kind.summary = kSingleSided18;
  KindBuilder b;
  b.Tracks(0, 39, 1, 18, true).Directory(directory, marked);
  b.File(kind, 0, "ALPHA", "BAS", OnlyExtent(20, 1, 3), 366, 383, 18);
  b.File(kind, 3, "BETA", "TXT", OnlyExtent(5, 0, 2), 90, 101, 10);
  kind.image = ToOtherToolsDmk(b.disk(), o);
  return kind;
}

}  // namespace

Bytes ToOtherToolsDmk(const Disk& disk, const OtherToolsDmkOptions& o) {
  std::vector<std::vector<const RecordedSector*>> records;
  int lastTrack = -1, lastSide = -1, sides = 1;
  for (const auto& s : disk.sectors) {
    // Only neighbours are grouped: a track whose sectors lie apart in storage would give several
    // records.
    if (s.track != lastTrack || s.side != lastSide) records.emplace_back();
    records.back().push_back(&s);
    lastTrack = s.track;
    lastSide = s.side;
    if (s.side == 1) sides = 2;
  }
  const int L = o.trackLength;
  Bytes out(16, 0);
  // Once any sector is on side 1, every track needs records for both sides, or this count is
  // wrong. Blank backs are not counted: 40 one-sided records stay 40 tracks.
  out[1] = static_cast<std::uint8_t>(records.size() / static_cast<std::size_t>(sides));
  out[2] = static_cast<std::uint8_t>(L & 0xFF);
  out[3] = static_cast<std::uint8_t>(L >> 8);
  out[4] = static_cast<std::uint8_t>((sides == 1 && !o.blankBacks ? 0x10 : 0) | (o.singleDensityOnly ? 0x40 : 0));
  if (o.realDiskSignature) {
    out[12] = 0x78;
    out[13] = 0x56;
    out[14] = 0x34;
    out[15] = 0x12;
  }
  // A table of zeros lists no sectors.
  Bytes blank(static_cast<std::size_t>(L), 0x4E);
  for (int i = 0; i < kTableBytes; ++i) blank[static_cast<std::size_t>(i)] = 0;
  for (const auto& rec : records) {
    Bytes r = Record(rec, o);
    out.insert(out.end(), r.begin(), r.end());
    if (o.blankBacks) out.insert(out.end(), blank.begin(), blank.end());
  }
  // With blank backs this takes off a blank record, so no sector is lost.
  if (o.dropLastRecord && out.size() >= 16 + static_cast<std::size_t>(L))
    out.resize(out.size() - static_cast<std::size_t>(L));
  return out;
}

std::vector<OtherToolsDisk> OtherToolsDisks() {
  std::vector<OtherToolsDisk> kinds;

  kinds.push_back(SingleSided18("tracks-6528", {.trackLength = 6528}));
  kinds.push_back(SingleSided18("marks-at-33", {.trackLength = 6400, .doubleDensityMarkDistance = 33}));
  kinds.push_back(SingleSided18("blank-backs", {.trackLength = 6400, .blankBacks = true, .dropLastRecord = true}));
  // The directory's first two sectors at the end of track 16.
  kinds.push_back(SingleSided18("directory-across-tracks", {.trackLength = 6400}, 17 * 18 - 2, 10));
  kinds.push_back(SingleSided18("odd-track-bytes", {.trackLength = 6400, .oddTrackByteOn = 39, .oddTrackByte = 200}));

  {
    OtherToolsDisk kind;
    kind.name = "tracks-6380-two-sides";
    kind.summary = " 40 Track   D/Density  D/Sided  Sec/Cyl. = 36 ( 18 * 2)   Spg = 6";
    KindBuilder b;
    b.Tracks(0, 39, 2, 18, true).Directory(17 * 36, 18);
    // Logical numbers run through side 0, then side 1: the file starts at 20 * 36 + 6 = 726 and
    // passes to side 1 at 738.
    b.File(kind, 0, "ALPHA", "BAS", OnlyExtent(20, 1, 3), 726, 743, 18);
    kind.image = ToOtherToolsDmk(b.disk(), {.trackLength = 6380});
    kinds.push_back(std::move(kind));
  }
  {
    OtherToolsDisk kind;
    kind.name = "doubled-single-density";
    kind.summary = " 40 Track   S/Density  S/Sided  Sec/Cyl. = 10 ( 10 * 1)   Spg = 5";
    KindBuilder b;
    b.Tracks(0, 39, 1, 10, false).Directory(170, 10);
    b.File(kind, 0, "ALPHA", "BAS", OnlyExtent(20, 0, 2), 200, 209, 9);
    // Ends on the disk's last sector: 39 * 10 + 5 = 395, and five sectors reach 399.
    b.File(kind, 7, "LAST", "", OnlyExtent(39, 1, 1), 395, 399, 5);
    kind.image = ToOtherToolsDmk(b.disk(), {.trackLength = 6400});
    kinds.push_back(std::move(kind));
  }
  {
    // Track 0: five single-density sectors a side, stored doubled; then 18
    // double-density a side.  Lumps of 10 sectors from track 1 (logical 10);
    // the directory in lump 58, sectors 590-599.
    OtherToolsDisk kind;
    kind.name = "mixed-density-newdos";
    kind.summary = " 40 Track   Dual/Density  D/Sided  Sec/Cyl. = 10 ( 5 * 2)   Spg = 5";
    kind.newdos = true;
    KindBuilder b;
    b.Track(0, 2, 5, false).Tracks(1, 39, 2, 18, true).Directory(590, 10).Newdos(1, 2, 58);
    b.File(kind, 0, "NEWA", "CMD", OnlyExtent(3, 0, 2), 40, 49, 10);
    // The first extent byte counts lumps here, not tracks: 10 + 100 * 10 + 5 = 1015. Four records
    // leave out 1019.
    b.File(kind, 1, "NEWB", "DAT", OnlyExtent(100, 1, 1), 1015, 1019, 4);
    kind.image = ToOtherToolsDmk(b.disk(), {.trackLength = 6400});
    kinds.push_back(std::move(kind));
  }
  {
    // The directory in lump 30 (sectors 300-309); a stray mark on track 2
    // makes the marks choose sector 36.
    OtherToolsDisk kind;
    kind.name = "stray-mark-newdos";
    kind.summary = " 40 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 5";
    kind.newdos = true;
    KindBuilder b;
    b.Tracks(0, 39, 1, 18, true).Directory(300, 10).StrayMark(36).Newdos(0, 2, 30);
    // With the marker on track 0, lumps count from sector 0, so lump 5 starts at 50.
    b.File(kind, 0, "NEWA", "CMD", OnlyExtent(5, 0, 2), 50, 59, 10);
    kind.image = ToOtherToolsDmk(b.disk(), {.trackLength = 6400});
    kinds.push_back(std::move(kind));
  }
  return kinds;
}

}  // namespace vorlip::testing
