// DMK files as other tools write them.  The standard reading (dmk.cpp) knows
// two track lengths, one data-mark distance per file and IDs of one shape;
// this reading takes, for a file it gives nothing on:
//   - any track length L with 128 < L <= 16384 (6528 and 6380 are common);
//   - a pointer's bit 15 as the density of its sector;
//   - single-density sectors stored with every byte written twice: the ID
//     reads FE FE t t s s n n, and the data mark and the data are doubled
//     too (such an ID has 0xFE at P+1, which the standard reading takes for
//     track 254 and fails on);
//   - the data mark as the first byte of 0xF8-0xFB at distance 7..50 from
//     the ID mark on double density, 7..37 on single (byte pairs for
//     doubled IDs), or the byte just past that window when there is none;
//   - blank backs: a header that says two sides over records that alternate
//     side 0 and side 1 while every side-1 record is blank (and often the
//     last record missing);
//   - numbering by record: each cylinder's logical numbers start after the
//     IDs of every record before it, each record is one run, and an ID's
//     track byte is never a table index;
//   - the density text from the pointers (single, double or dual).
// It does not read: sectors other than 256 bytes, IDs whose track or side
// bytes disagree with their record (they are taken by record), more than 64
// IDs a record, copy-protection tricks such as two IDs of one number on a
// track (the first wins), or a file whose records are not in cylinder order.
#include "image/dmk_other_tools.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "image/formats.h"
#include "image/image.h"

namespace vorlip {

namespace {

constexpr int kPointerEntries = 64;  // the whole 128-byte table
constexpr wide kLongestTrack = 16384;
constexpr int kIdMark = 0xFE;
constexpr int kLowestDataMark = 0xF8;
constexpr int kHighestDataMark = 0xFB;
constexpr int kNearestDataMark = 7;
constexpr int kFarthestDoubleDensityMark = 50;
constexpr int kFarthestSingleDensityMark = 37;
constexpr int kSideDetectionRecords = 10;
constexpr int kHeaderSingleSided = 0x10;  // header byte 4

// A byte of the file, or the zero after it; nothing beyond.
int Byte(const State& s, wide pos) { return s.diskbuf.at(pos); }

struct IdField {
  wide mark = 0;  // offset of the ID address mark in diskbuf
  bool doubleDensity = false;
  bool doubled = false;  // single density, every byte written twice
  int track = 0, side = 0, sector = 0;
};

struct DataField {
  wide mark = 0;       // where the search for the data mark ended
  int byte = 0;        // the byte there
  wide data = 0;       // the first data byte
  bool found = false;  // a byte of 0xF8-0xFB within the window
  int distance = 0;    // from the ID mark, in bytes or byte pairs
};

std::vector<IdField> ReadIds(const State& s, wide record) {
  std::vector<IdField> ids;
  for (int j = 0; j < kPointerEntries; ++j) {
    const int low = Byte(s, record + 2 * j), high = Byte(s, record + 2 * j + 1);
    const int offset = (high & 0x7F) * 256 + low;
    if (offset == 0) break;
    IdField id;
    id.mark = record + offset;
    id.doubleDensity = (high & 0x80) != 0;
    id.doubled = Byte(s, id.mark + 1) == kIdMark;
    const int step = id.doubled ? 2 : 1;
    id.track = Byte(s, id.mark + step);
    id.side = Byte(s, id.mark + 2 * step);
    id.sector = Byte(s, id.mark + 3 * step);
    ids.push_back(id);
  }
  return ids;
}

// The first ID of the record at `record` whose sector number is `sector`,
// as the list ReadIds makes would give it (and failing where making that
// list fails), without making the list: a listing looks every sector up.
bool FindId(const State& s, wide record, int sector, IdField& found) {
  const wide size = s.diskbuf.size();
  if (record >= 0 && record <= size - 2 * kPointerEntries) {
    const std::uint8_t* table = s.diskbuf.range(record, 2 * kPointerEntries);
    const std::uint8_t* bytes = s.diskbuf.range(0, size);
    bool have = false, inside = true;
    // Where every mark a pointer can give lies inside, the rest of the
    // table need not be read once the sector is found.
    const bool allInside = record + 0x7FFF + 6 < size;
    for (int j = 0; j < kPointerEntries && inside && !(have && allInside); ++j) {
      const int low = table[2 * j], high = table[2 * j + 1];
      const int offset = (high & 0x7F) * 256 + low;
      if (offset == 0) break;
      const wide mark = record + offset;
      // ReadIds reads up to 6 bytes past each mark.
      inside = mark + 6 < size;
      if (have || !inside) continue;
      const bool doubled = bytes[mark + 1] == kIdMark;
      const int step = doubled ? 2 : 1;
      if (bytes[mark + 3 * step] != sector) continue;
      found = IdField{mark, (high & 0x80) != 0, doubled, bytes[mark + step], bytes[mark + 2 * step], sector};
      have = true;
    }
    if (inside) return have;
  }
  for (const IdField& id : ReadIds(s, record))
    if (id.sector == sector) {
      found = id;
      return true;
    }
  return false;
}

// The first distance from `near` to `far` at which `from` has a data mark
// byte (0xF8-0xFB), eight bytes at a time, or the distance where a byte by
// byte search is to go on; from[near .. far + 1] must be readable.
int FirstDataMarkFrom(const std::uint8_t* from, int near, int far) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  int d = near;
  if constexpr (std::endian::native != std::endian::little) return d;
  for (; d + 8 <= far + 1; d += 8) {
    std::uint64_t word;
    std::memcpy(&word, from + d, 8);
    // Zero where a byte is 0xF8-0xFB; the lowest flagged byte is the first zero.
    const std::uint64_t x = (word & (kOnes * 0xFC)) ^ (kOnes * 0xF8);
    const std::uint64_t zero = (x - kOnes) & ~x & kHigh;
    if (zero) return d + std::countr_zero(zero) / 8;
  }
  return d;
}

DataField FindDataField(const State& s, const IdField& id) {
  const int step = id.doubled ? 2 : 1;
  const int farthest = id.doubleDensity ? kFarthestDoubleDensityMark : kFarthestSingleDensityMark;
  DataField field;
  const wide first = id.mark + static_cast<wide>(step) * kNearestDataMark;
  const wide last = id.mark + static_cast<wide>(step) * (farthest + 1);
  if (first >= 0 && last < s.diskbuf.size()) {
    // The whole window lies inside diskbuf: no read of it can fail.
    const std::uint8_t* bytes = s.diskbuf.range(0, s.diskbuf.size());
    int d = kNearestDataMark;
    if (step == 1) d = FirstDataMarkFrom(bytes + id.mark, d, farthest);
    for (; d <= farthest + 1; ++d) {
      field.mark = id.mark + static_cast<wide>(step) * d;
      field.byte = bytes[field.mark];
      field.distance = d;
      field.found = d <= farthest && field.byte >= kLowestDataMark && field.byte <= kHighestDataMark;
      if (field.found) break;
    }
    field.data = field.mark + step;
    return field;
  }
  for (int d = kNearestDataMark; d <= farthest + 1; ++d) {
    field.mark = id.mark + static_cast<wide>(step) * d;
    field.byte = Byte(s, field.mark);
    field.distance = d;
    field.found = d <= farthest && field.byte >= kLowestDataMark && field.byte <= kHighestDataMark;
    if (field.found) break;
  }
  field.data = field.mark + step;
  return field;
}

// Whether a doubled sector's 512 bytes lie inside the file.
bool DoubledDataInside(const State& s, const DataField& field) {
  return field.data + 2 * kSectorSize <= static_cast<wide>(s.fileend);
}

int RecordCount(const State& s, wide L) {
  const wide after = static_cast<wide>(s.fileend) - kDmkHeaderSize;
  return after > 0 ? static_cast<int>((after + L - 1) / L) : 0;
}

}  // namespace

void NoteOtherToolsChange(State& s, const char* rule) {
  namespace r = other_tools_rule;
  static constexpr const char* kOrder[] = {r::kTrackLength,      r::kDoubledIds,           r::kDataMarkWindow,
                                           r::kBlankBacks,       r::kNumberingByRecord,    r::kDensityFromPointers,
                                           r::kDirectoryRunBack, r::kNewdosLumpsFromTrack, r::kNewdosDirectoryByLump};
  auto rank = [](const std::string& name) {
    return std::find_if(std::begin(kOrder), std::end(kOrder), [&](const char* n) { return name == n; }) -
           std::begin(kOrder);
  };
  std::vector<std::string>& changes = s.dmkOtherTools.changes;
  if (std::find(changes.begin(), changes.end(), rule) != changes.end()) return;
  changes.emplace_back(rule);
  std::sort(changes.begin(), changes.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
}

bool PassesDmkStructureTest(const State& s) {
  const wide size = s.fileend;
  if (size < kDmkHeaderSize) return false;
  const int first = s.diskbuf.at(0);
  if (first != 0x00 && first != 0xFF) return false;
  const wide L = s.diskbuf.at(2) + 256 * s.diskbuf.at(3);
  if (L <= 128 || L > kLongestTrack) return false;
  const wide after = size - kDmkHeaderSize;
  if (after <= 0 || after % L != 0) return false;
  const wide pointer = (s.diskbuf.at(kDmkHeaderSize + 1) & 0x7F) * 256 + s.diskbuf.at(kDmkHeaderSize);
  if (pointer < 128 || pointer > L - 1) return false;
  return s.diskbuf.at(kDmkHeaderSize + pointer) == kIdMark;
}

void ScanDmkOtherTools(State& s, std::vector<RewrittenBytes>* noted) {
  namespace rule = other_tools_rule;
  OtherToolsDmk& o = s.dmkOtherTools;
  o = OtherToolsDmk{};
  o.on = true;
  s.jv1 = 0;
  s.dmkflag = 1;
  s.trkindex = Byte(s, 2) + 256 * Byte(s, 3);
  const wide L = s.trkindex;
  if (L <= 128 || L > kLongestTrack) Fail(FailureKind::TrackLength, "DMK track length " + std::to_string(L), L);
  if (L != kDmkDoubleDensityTrack && L != kDmkSingleDensityTrack) NoteOtherToolsChange(s, rule::kTrackLength);
  s.damindex = DmkDataMarkDistance(L);
  // What the standard reading expects of a track this long: double density
  // and marks 41-46 bytes on from the ID nearer 6400 bytes, else single and
  // 21-26 (for the changes the command line reports).
  const bool longTrack = 2 * L > kDmkDoubleDensityTrack + kDmkSingleDensityTrack;
  const int expectedDistance = DmkDataMarkDistance(longTrack ? kDmkDoubleDensityTrack : kDmkSingleDensityTrack);

  const int records = RecordCount(s, L);
  if (records > 2 * kTrackTableSize) Fail(FailureKind::TooManyTracks, "DMK image of " + std::to_string(records) + " track records", records);
  std::vector<std::vector<IdField>> ids(static_cast<std::size_t>(records));
  auto idsOf = [&](int r) -> std::vector<IdField>& {
    std::vector<IdField>& list = ids[static_cast<std::size_t>(r)];
    const wide start = kDmkHeaderSize + static_cast<wide>(r) * L;
    if (list.empty()) list = ReadIds(s, start);
    return list;
  };

  // Sides from the IDs of the first ten records; blank backs when the
  // header says two sides over single-sided IDs numbered by record pair.
  const int probed = std::min(records, kSideDetectionRecords);
  s.sides = 1;
  for (int r = 0; r < probed; ++r)
    for (const IdField& id : idsOf(r))
      if (id.side == 1) s.sides = 2;
  bool blankBacks = false;
  const int h = Byte(s, 1);
  if (s.sides == 1 && (Byte(s, 4) & kHeaderSingleSided) == 0 && h > 0 && (records == 2 * h || records == 2 * h - 1)) {
    bool any = false, byPair = true;
    for (int r = 0; r < probed; ++r)
      for (const IdField& id : idsOf(r)) {
        any = true;
        if (id.track != r / 2) byPair = false;
      }
    blankBacks = any && byPair;
  }
  if (blankBacks) NoteOtherToolsChange(s, rule::kBlankBacks);
  const int stride = blankBacks ? 2 : s.sides;
  o.recordsPerCylinder = static_cast<int16>(stride);

  const double cylinders = std::nearbyint(static_cast<double>(s.fileend) / static_cast<double>(stride * L));
  if (cylinders > kTrackTableSize) Fail(FailureKind::TooManyTracks, "DMK image of " + std::to_string(static_cast<wide>(cylinders)) + " tracks",
                                        static_cast<wide>(cylinders));
  s.tracks = static_cast<int16>(cylinders);
  const int used = std::min(records, s.tracks * stride);

  // Numbering by record, the directory by its marks, density by pointers.
  const int firstCount = used > 0 ? static_cast<int>(idsOf(0).size()) : 0;
  bool byRecordChanged = false, anyDouble = false, anySingle = false, doubled = false, windowChanged = false;
  int n = 0, m = 0, markedSide = -1, lowest = 30;
  for (int c = 0; c < s.tracks; ++c) {
    s.trkstartsec.at(c) = Checked16(n);
    s.secpertrk.at(c) = 0;
    for (int side = 0; side < stride; ++side) {
      const int r = c * stride + side;
      if (r >= used) break;
      const std::vector<IdField>& list = idsOf(r);
      const int base = n;
      if (side == 0) s.secpertrk.at(c) = static_cast<int16>(list.size());
      if (side == 0 && static_cast<int>(list.size()) != firstCount) byRecordChanged = true;
      for (const IdField& id : list) {
        if (id.track != c) byRecordChanged = true;
        (id.doubleDensity ? anyDouble : anySingle) = true;
        doubled = doubled || id.doubled;
        const DataField field = FindDataField(s, id);
        if (!id.doubled &&
            (!field.found || field.distance < expectedDistance - 3 || field.distance > expectedDistance + 2))
          windowChanged = true;
        if (field.found && IsDmkDirectoryMark(field.byte)) {
          ++m;
          if (markedSide < 0) markedSide = id.side;
          if (id.sector < lowest && id.side == markedSide) {
            s.dirstartsec = Checked32(base + id.sector);
            lowest = id.sector;
            o.dirRecord = r;
            o.dirRecordedSector = static_cast<int16>(id.sector);
          }
        }
        n = Checked16(n + 1);
      }
    }
  }
  s.direndsec = Checked16(static_cast<wide>(s.dirstartsec) + m - 1);
  s.sectorcount = n;
  if (byRecordChanged) NoteOtherToolsChange(s, rule::kNumberingByRecord);
  if (doubled) NoteOtherToolsChange(s, rule::kDoubledIds);
  if (windowChanged) NoteOtherToolsChange(s, rule::kDataMarkWindow);

  s.dens = anyDouble && anySingle ? 3 : anyDouble ? 2 : 1;
  s.spg = anyDouble ? 6 : 5;
  if (s.dens != (longTrack ? 2 : 1)) NoteOtherToolsChange(s, rule::kDensityFromPointers);
  s.filetype = "DMK";

  // Doubled sectors of the records counted stored single: byte i of the
  // data from byte 2i.  Each sector once, and only when its 512 bytes lie
  // inside the file.
  std::set<wide> rewritten;
  for (int r = 0; r < used; ++r)
    for (const IdField& id : idsOf(r)) {
      if (!id.doubled) continue;
      const DataField field = FindDataField(s, id);
      if (!field.found || !DoubledDataInside(s, field) || !rewritten.insert(field.data).second) continue;
      std::uint8_t* bytes = s.diskbuf.range(field.data, 2 * kSectorSize);
      if (noted) {
        noted->emplace_back();
        noted->back().at = field.data;
        std::copy(bytes, bytes + kSectorSize, noted->back().was.begin());
      }
      for (int i = 0; i < kSectorSize; ++i) bytes[i] = bytes[2 * i];
    }
  o.undoubled.assign(rewritten.begin(), rewritten.end());
}

void PutBackRewritten(State& s, const std::vector<RewrittenBytes>& rewritten) {
  for (auto at = rewritten.rbegin(); at != rewritten.rend(); ++at)
    std::copy(at->was.begin(), at->was.end(), s.diskbuf.range(at->at, kSectorSize));
}

namespace {

// FindId through `ids`, made for the record when they hold another: the
// first entry naming each number, where FindId's walk reads every entry of
// the table directly; elsewhere (-2 for every number) FindId's own walk.
bool FindIdBy(const State& s, wide record, int sector, IdField& found, DmkRecordIds& ids) {
  const wide size = s.diskbuf.size();
  if (record != ids.record) {
    ids.record = record;
    ids.first.fill(-1);
    bool whole = record >= 0 && record <= size - 2 * kPointerEntries;
    if (whole) {
      const std::uint8_t* table = s.diskbuf.range(record, 2 * kPointerEntries);
      const std::uint8_t* bytes = s.diskbuf.range(0, size);
      for (int j = 0; j < kPointerEntries && whole; ++j) {
        const int offset = (table[2 * j + 1] & 0x7F) * 256 + table[2 * j];
        if (offset == 0) break;
        const wide mark = record + offset;
        whole = mark + 6 < size;
        if (!whole) break;
        const int step = bytes[mark + 1] == kIdMark ? 2 : 1;
        std::int8_t& first = ids.first[bytes[mark + 3 * step]];
        if (first < 0) first = static_cast<std::int8_t>(j);
      }
    }
    if (!whole) ids.first.fill(-2);
  }
  const int j = sector >= 0 && sector <= 255 ? ids.first[static_cast<std::size_t>(sector)] : -1;
  if (j == -2) return FindId(s, record, sector, found);
  if (j < 0) return false;
  const std::uint8_t* table = s.diskbuf.range(record, 2 * kPointerEntries);
  const std::uint8_t* bytes = s.diskbuf.range(0, size);
  const int high = table[2 * j + 1];
  const wide mark = record + (high & 0x7F) * 256 + table[2 * j];
  const bool doubled = bytes[mark + 1] == kIdMark;
  const int step = doubled ? 2 : 1;
  found = IdField{mark, (high & 0x80) != 0, doubled, bytes[mark + step], bytes[mark + 2 * step], sector};
  return true;
}

void Find(State& s, DmkRecordIds* ids) {
  const OtherToolsDmk& o = s.dmkOtherTools;
  const int32 start =
      Checked32(kDmkHeaderSize +
                static_cast<wide>(Checked32(static_cast<wide>(s.TrkToFind) * s.trkindex)) * o.recordsPerCylinder);
  const int32 record = Checked32(start + static_cast<wide>(s.SideToFind) * s.trkindex);
  s.fpa = record;
  s.datamarkDmk = 0;
  // A record wholly past the end (a missing last record) holds no sector.
  IdField id;
  if (record >= 0 && record < s.fileend &&
      (ids ? FindIdBy(s, record, s.SecToFind, id, *ids) : FindId(s, record, s.SecToFind, id))) {
    const DataField field = FindDataField(s, id);
    if (id.doubled && field.found && !std::binary_search(o.undoubled.begin(), o.undoubled.end(), field.data))
      Fail(FailureKind::DoubledSector, "doubled single-density sector at offset " + std::to_string(id.mark) +
           (DoubledDataInside(s, field) ? " lies outside the tracks read" : " runs past the end of the image"));
    s.datamarkDmk = static_cast<int16>(field.byte);
    s.fpa = static_cast<double>(field.data);
    s.foundSector.idMark = id.mark;
    s.foundSector.doubleDensity = id.doubleDensity;
    s.foundSector.doubled = id.doubled;
    return;
  }
  s.errflg = 1;
}

}  // namespace

void FindDmkOtherTools(State& s) { Find(s, nullptr); }
void FindDmkOtherToolsBy(State& s, DmkRecordIds& ids) { Find(s, &ids); }

}  // namespace vorlip
