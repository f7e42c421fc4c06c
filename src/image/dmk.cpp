// DMK: a 16-byte header, then one record of `trkindex` bytes per track and
// side.  Each record starts with a table of ID address mark offsets; the ID
// field after the mark holds track, side and sector number, and the data
// address mark follows `damindex` bytes after the ID mark (or one byte later).
// Data mark 0xFB is an ordinary sector, 0xF8 and 0xFA carry the directory mark.
#include <array>
#include <cmath>

#include "image/formats.h"
#include "image/image.h"

namespace vorlip {

void ScanDmkGeometry(State& s) {
  const wide L = s.trkindex;

  // First record and side detection: each of the first ten records is
  // searched at the offsets of its own pointer table.
  s.spt = static_cast<int16>(ReadPointerTable(s, kDmkHeaderSize, s.idamptr));
  const int firstCount = s.spt;
  s.sides = 1;
  FixedTable<int16, kIdamTableSize> table;
  table.name = "idamptr";
  for (int r = 0; r < 10; ++r) {
    wide start = kDmkHeaderSize + r * L;
    int count = ReadPointerTable(s, start, table);
    for (int j = 0; j < count; ++j)
      if (s.diskbuf.at(start + table.at(j) + 2) == 1) s.sides = 2;
  }

  double cylinders = std::nearbyint(static_cast<double>(s.fileend) / static_cast<double>(s.sides * L));
  if (cylinders > 81) Fail(FailureKind::TooManyTracks, "DMK image of " + std::to_string(static_cast<wide>(cylinders)) + " tracks",
                            static_cast<wide>(cylinders));
  s.tracks = static_cast<int16>(cylinders);
  for (int t = 0; t < s.tracks; ++t) s.secpertrk.at(t) = static_cast<int16>(firstCount);

  // Sector scan, records in file order, sectors in pointer-table order.
  std::array<bool, kTrackTableSize> written{};
  int n = 0, b = 0, p = 0, previousSide = 250, m = 0, markedSide = -1, lowest = 30;
  for (wide start = kDmkHeaderSize; start < s.fileend; start += L) {
    int c = ReadPointerTable(s, start, s.idamptr);
    s.spt = static_cast<int16>(c);
    int recordTrack = -1, recordSide = -1;
    for (int k = 0; k < c; ++k) {
      wide P = start + s.diskbuf.at(start + 2 * k) + 256 * (s.diskbuf.at(start + 2 * k + 1) & 0x7F);
      int t = s.diskbuf.at(P + 1);
      int side = s.diskbuf.at(P + 2);
      int x = s.diskbuf.at(P + 3);
      int mark = s.diskbuf.at(P + s.damindex);
      if (!IsDmkDataMark(mark)) mark = s.diskbuf.at(P + s.damindex + 1);
      if (t > p) {
        p = t;
        b = n;
        s.trkstartsec.at(t) = Checked16(n);
        written[static_cast<std::size_t>(t)] = true;
      }
      if (side != previousSide) b = n;
      if (IsDmkDirectoryMark(mark)) {
        ++m;
        if (markedSide < 0) markedSide = side;
        if (x < lowest && side == markedSide) {
          s.dirstartsec = Checked32(b + x);
          lowest = x;
        }
      }
      n = Checked16(n + 1);
      p = t;
      previousSide = side;
      if (k == 0) {
        recordTrack = t;
        recordSide = side;
      }
    }
    // Each track is split by its own side-0 count: a disk whose track 0 holds
    // fewer sectors than the others would otherwise have the later tracks'
    // sectors read from the wrong places.
    if (c > 0 && recordSide == 0) s.secpertrk.at(recordTrack) = static_cast<int16>(c);
  }
  // Unformatted records hold no sectors: such a track starts where the next
  // track's sectors start (the end of the sectors, for tracks at the end),
  // so every logical number lands on the track that holds it.
  int following = n;
  for (int t = s.tracks - 1; t >= 1; --t) {
    if (written[static_cast<std::size_t>(t)])
      following = s.trkstartsec.at(t);
    else
      s.trkstartsec.at(t) = static_cast<int16>(following);
  }

  s.direndsec = Checked16(static_cast<wide>(s.dirstartsec) + m - 1);
  s.sectorcount = n;
  s.filetype = "DMK";
}

int ReadPointerTable(const State& s, wide start, FixedTable<int16, kIdamTableSize>& table) {
  // The locator reads a record's table for every sector: when the whole
  // table lies inside diskbuf its bytes are read directly, else entry by
  // entry with checked reads, which fail where the table leaves diskbuf.
  if (start >= 0 && start <= s.diskbuf.size() - 2 * kIdamTableSize) {
    const std::uint8_t* bytes = s.diskbuf.range(start, 2 * kIdamTableSize);
    int16* entries = &table.at(0);
    for (int j = 0; j < kIdamTableSize; ++j) {
      int value = (bytes[2 * j + 1] & 0x7F) * 256 + bytes[2 * j];
      if (value == 0) return j;
      entries[j] = static_cast<int16>(value);
    }
    return kIdamTableSize;
  }
  for (int j = 0; j < kIdamTableSize; ++j) {
    int value = (s.diskbuf.at(start + 2 * j + 1) & 0x7F) * 256 + s.diskbuf.at(start + 2 * j);
    if (value == 0) return j;
    table.at(j) = static_cast<int16>(value);
  }
  return kIdamTableSize;
}

namespace {

// The record of the searched track and side.
wide SearchedRecord(State& s) {
  int32 start =
      Checked32(kDmkHeaderSize + static_cast<wide>(Checked32(static_cast<wide>(s.TrkToFind) * s.trkindex)) * s.sides);
  s.fpa = static_cast<double>(Checked32(start + static_cast<wide>(s.SideToFind) * s.trkindex));
  return static_cast<wide>(s.fpa);
}

// The data mark a few bytes after the ID mark at `idam`: fpa its first
// data byte.
void TakeDataMark(State& s, wide idam) {
  wide p = idam + s.damindex - 3;
  wide end = p + 6;
  for (wide q = p; q < p + 6; ++q) {
    int byte = s.diskbuf.at(q);
    if (IsDmkDataMark(byte)) {
      end = q;
      break;
    }
  }
  s.datamarkDmk = s.diskbuf.at(end);
  s.fpa = static_cast<double>(end + 1);
}

}  // namespace

void FindDmk(State& s) {
  const wide record = SearchedRecord(s);
  // The IDs are looked for at the offsets of the searched record's own table.
  wide idam = 0;
  bool found = false;
  const auto look = [&](int i, int offset) {
    idam = record + offset;
    if (s.diskbuf.at(idam + 3) != s.SecToFind) return false;
    found = true;
    s.foundSector.idMark = idam;
    s.foundSector.doubleDensity = (s.diskbuf.at(record + 2 * i + 1) & 0x80) != 0;
    return true;
  };
  if (record >= 0 && record <= s.diskbuf.size() - 2 * kIdamTableSize) {
    // The whole table lies inside diskbuf, so no read of it can fail: each
    // entry is looked at as it is read, up to the one searched for (a listing
    // searches every sector of the disk this way).
    const std::uint8_t* bytes = s.diskbuf.range(record, 2 * kIdamTableSize);
    for (int i = 0; i < kIdamTableSize; ++i) {
      const int offset = (bytes[2 * i + 1] & 0x7F) * 256 + bytes[2 * i];
      if (offset == 0 || look(i, offset)) break;
    }
  } else {
    FixedTable<int16, kIdamTableSize> table;
    table.name = "idamptr";
    const int count = ReadPointerTable(s, record, table);
    for (int i = 0; i < count; ++i)
      if (look(i, table.at(i))) break;
  }
  if (!found) s.errflg = 1;
  TakeDataMark(s, idam);
}

void FindDmkBy(State& s, DmkRecordIds& ids) {
  const wide record = SearchedRecord(s);
  const bool inside = record >= 0 && record <= s.diskbuf.size() - 2 * kIdamTableSize;
  if (inside && record != ids.record) {
    // The first entry naming each number, as FindDmk's walk meets them; the
    // walk stops before an ID whose number lies outside diskbuf, where
    // FindDmk's read would fail.
    ids.record = record;
    ids.first.fill(-1);
    const std::uint8_t* bytes = s.diskbuf.range(record, 2 * kIdamTableSize);
    for (int i = 0; i < kIdamTableSize; ++i) {
      const int offset = (bytes[2 * i + 1] & 0x7F) * 256 + bytes[2 * i];
      if (offset == 0 || record + offset + 3 >= s.diskbuf.size()) break;
      std::int8_t& first = ids.first[s.diskbuf.at(record + offset + 3)];
      if (first < 0) first = static_cast<std::int8_t>(i);
    }
  }
  const int i = inside && s.SecToFind >= 0 && s.SecToFind <= 255 ? ids.first[static_cast<std::size_t>(s.SecToFind)] : -1;
  if (i < 0) {
    // Not there, or past a failing read: FindDmk's own walk gives the answer.
    FindDmk(s);
    return;
  }
  const std::uint8_t* bytes = s.diskbuf.range(record, 2 * kIdamTableSize);
  const wide idam = record + (bytes[2 * i + 1] & 0x7F) * 256 + bytes[2 * i];
  s.foundSector.idMark = idam;
  s.foundSector.doubleDensity = (bytes[2 * i + 1] & 0x80) != 0;
  TakeDataMark(s, idam);
}

}  // namespace vorlip
