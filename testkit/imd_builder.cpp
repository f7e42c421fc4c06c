/*
 * Writes IMD images from a plan and supplies plans to write. ToImd puts out a text header and
 * then, for each track, five fixed bytes, the maps that track needs and one data record per
 * sector. ImdFromDisk derives such a plan from a sector list, while SampleImds also builds some by
 * hand. MeantData follows the type rules of ToImd and gives the bytes an image really carries for
 * a sector.
 */
#include "testkit/imd_builder.h"

#include <algorithm>
#include <stdexcept>

namespace vorlip::testing {

namespace {

// Finds n with 128 << n equal to the size, so 256 gives 1 and 8192 gives 6; other sizes give -1
// and need the size table.
int SizeCode(int size) {
  for (int n = 0; n <= 6; ++n)
    if (128 << n == size) return n;
  return -1;
}

}  // namespace

Bytes ToImd(const ImdPlan& plan) {
  const std::string header = "IMD 1.18: 24/12/2026 12:00:00\r\n" + plan.comment;
  Bytes out(header.begin(), header.end());
  // This byte ends the comment, so plan.comment must not contain it.
  out.push_back(0x1A);
  for (const ImdTrackPlan& t : plan.tracks) {
    // The flags can ask for a map outright. A map is also forced when an ID differs from the
    // track's place, or when sizes differ or have no code, since the fixed bytes cannot express
    // that.
    bool cylinderMap = t.cylinderMap, headMap = t.headMap, sizeTable = t.sizeTable;
    for (const ImdSectorPlan& s : t.sectors) {
      if (s.idCylinder >= 0 && s.idCylinder != t.cylinder) cylinderMap = true;
      if (s.idHead >= 0 && s.idHead != t.head) headMap = true;
      if (s.data.size() != t.sectors.front().data.size() || SizeCode(static_cast<int>(s.data.size())) < 0)
        sizeTable = true;
    }
    const int code = t.sectors.empty() ? 1 : SizeCode(static_cast<int>(t.sectors.front().data.size()));
    out.push_back(static_cast<std::uint8_t>(t.mode));
    out.push_back(static_cast<std::uint8_t>(t.cylinder));
    out.push_back(static_cast<std::uint8_t>(t.head | (cylinderMap ? 0x80 : 0) | (headMap ? 0x40 : 0)));
    out.push_back(static_cast<std::uint8_t>(t.sectors.size()));
    out.push_back(static_cast<std::uint8_t>(sizeTable ? 0xFF : code));
    for (const ImdSectorPlan& s : t.sectors) out.push_back(static_cast<std::uint8_t>(s.number));
    if (cylinderMap)
      for (const ImdSectorPlan& s : t.sectors)
        out.push_back(static_cast<std::uint8_t>(s.idCylinder >= 0 ? s.idCylinder : t.cylinder));
    if (headMap)
      for (const ImdSectorPlan& s : t.sectors) out.push_back(static_cast<std::uint8_t>(s.idHead >= 0 ? s.idHead : t.head));
    if (sizeTable)
      for (const ImdSectorPlan& s : t.sectors) {
        out.push_back(static_cast<std::uint8_t>(s.data.size() & 0xFF));
        out.push_back(static_cast<std::uint8_t>(s.data.size() >> 8));
      }
    for (const ImdSectorPlan& s : t.sectors) {
      if (s.type < 0 || s.type > 8) throw std::invalid_argument("IMD record type");
      out.push_back(static_cast<std::uint8_t>(s.type));
      if (s.type == 0) continue;
      // Even types are compressed: one fill byte stands for the sector, so only the first byte of
      // the data is kept. Odd types store it in full, and type 0 has nothing after the type byte.
      if (s.type % 2 == 0)
        out.push_back(s.data.empty() ? 0 : s.data.front());
      else
        out.insert(out.end(), s.data.begin(), s.data.end());
    }
  }
  return out;
}

ImdPlan ImdFromDisk(const Disk& disk, const ImdOptions& options) {
  ImdPlan plan;
  int lastTrack = -1, lastSide = -1;
  for (std::size_t L = 0; L < disk.sectors.size(); ++L) {
    const RecordedSector& s = disk.sectors[L];
    if (s.track != lastTrack || s.side != lastSide) {
      ImdTrackPlan t;
      // The first sector of a run sets the mode for its whole track; the density of later sectors
      // is not looked at.
      t.mode = s.doubleDensity ? 5 : 2;
      t.cylinder = s.track;
      t.head = s.side;
      plan.tracks.push_back(t);
      lastTrack = s.track;
      lastSide = s.side;
    }
    ImdSectorPlan sector;
    sector.number = s.number;
    sector.data = s.data;
    const int position = static_cast<int>(L);
    const bool uniform = std::all_of(s.data.begin(), s.data.end(), [&](std::uint8_t b) { return b == s.data.front(); });
    if (options.noData.count(position)) {
      sector.type = 0;
      // The size is kept, because ToImd takes the track's size code from the first sector's data
      // even when that sector has type 0.
      sector.data = Bytes(s.data.size(), 0);
    } else {
      // Base 1 or 2, plus 2 for the directory mark and 4 for a data error: a compressed uniform
      // sector with both becomes 8.
      sector.type = (options.compress && uniform ? 2 : 1) + (s.dirMark ? 2 : 0) +
                    (options.dataErrors.count(position) ? 4 : 0);
    }
    plan.tracks.back().sectors.push_back(sector);
  }
  return plan;
}

Bytes ToDump(const Disk& disk) {
  Bytes out;
  for (const RecordedSector& s : disk.sectors) {
    if (s.data.size() != 256) throw std::invalid_argument("a dump holds 256-byte sectors only");
    out.insert(out.end(), s.data.begin(), s.data.end());
  }
  return out;
}

}  // namespace vorlip::testing

#include "testkit/dos_disk.h"

namespace vorlip::testing {

namespace {

Bytes Pattern(int seed, int size) {
  Bytes b(static_cast<std::size_t>(size));
  // i * 7 alone repeats every 256 bytes, and i / 256 shifts each further block: with seed 1, byte
  // 0 is 13 and byte 256 is 14.
  for (int i = 0; i < size; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((seed * 13 + i * 7 + i / 256) & 0xFF);
  return b;
}

ImdTrackPlan Track(int mode, int cylinder, int head) {
  ImdTrackPlan t;
  t.mode = mode;
  t.cylinder = cylinder;
  t.head = head;
  return t;
}

ImdSectorPlan Sector(int number, int type, int size = 256) {
  ImdSectorPlan s;
  s.number = number;
  s.type = type;
  if (type == 0)
    s.data = Bytes(static_cast<std::size_t>(size), 0);
  else if (type % 2 == 0)
    s.data = Bytes(static_cast<std::size_t>(size), static_cast<std::uint8_t>(0x40 + number));
  else
    s.data = Pattern(number + type * 31, size);
  return s;
}

// A DOS disk with two files, the directory on track 17.
DosDisk TwoFileDisk(DiskShape shape) {
  DosDisk d(shape);
  d.Entry(0, 0, {.name = "ALPHA", .ext = "TXT", .records = 3, .extentBytes = Extents({Pair(3, 0, 1)})});
  d.Entry(0, 3, {.name = "BETA", .ext = "BAS", .records = 2, .extentBytes = Extents({Pair(25, 1, 1)})});
  d.BootSectorAndIndex();
  return d;
}

}  // namespace

Bytes MeantData(const ImdSectorPlan& sector) {
  if (sector.type == 0) return Bytes(sector.data.size(), 0);
  if (sector.type % 2 == 0) return Bytes(sector.data.size(), sector.data.empty() ? 0 : sector.data.front());
  return sector.data;
}

std::vector<SampleImd> SampleImds() {
  std::vector<SampleImd> samples;

  // Every data record type on one track, and a second side.
  {
    ImdPlan plan;
    ImdTrackPlan t = Track(5, 0, 0);
    for (int type = 0; type <= 8; ++type) t.sectors.push_back(Sector(1 + type, type));
    plan.tracks.push_back(t);
    t.head = 1;
    // The first side is already copied into the plan, so the same track can be rewritten for side
    // 1, now with type 1 throughout.
    for (auto& s : t.sectors) s.type = 1, s.data = Pattern(s.number + 100, 256);
    plan.tracks.push_back(t);
    samples.push_back({"record-types", plan});
  }
  // The cylinder and head maps: IDs that differ from the track's place.
  {
    ImdPlan plan;
    ImdTrackPlan t = Track(5, 0, 0);
    for (int k = 0; k < 4; ++k) {
      ImdSectorPlan s = Sector(k, 1);
      // Cylinder 7 against the track's 0, and head 1 in every second sector, make ToImd add both
      // maps without the flags.
      s.idCylinder = 7;
      s.idHead = k % 2;
      t.sectors.push_back(s);
    }
    plan.tracks.push_back(t);
    ImdTrackPlan u = Track(5, 1, 0);
    u.cylinderMap = u.headMap = true;
    for (int k = 0; k < 4; ++k) u.sectors.push_back(Sector(k, 2));
    plan.tracks.push_back(u);
    samples.push_back({"maps", plan});
  }
  // Sector sizes: a table of sizes on one track, size codes on others.
  {
    ImdPlan plan;
    ImdTrackPlan t = Track(5, 0, 0);
    // Unequal sizes bring in the size table; the compressed 1024-byte sector still takes up one
    // data byte.
    t.sectors = {Sector(1, 1, 128), Sector(2, 1, 256), Sector(3, 1, 512), Sector(4, 2, 1024), Sector(5, 1, 256)};
    plan.tracks.push_back(t);
    ImdTrackPlan small = Track(2, 1, 0);
    for (int k = 1; k <= 4; ++k) small.sectors.push_back(Sector(k, 1, 128));
    plan.tracks.push_back(small);
    ImdTrackPlan big = Track(5, 2, 0);
    big.sizeTable = true;
    for (int k = 1; k <= 2; ++k) big.sectors.push_back(Sector(k, 1, 256));
    plan.tracks.push_back(big);
    samples.push_back({"sizes", plan});
  }
  // A DOS disk of mixed density: track 0 single, the others double.
  {
    DosDisk d = TwoFileDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
    Disk disk = d.disk();
    for (RecordedSector& s : disk.sectors)
      if (s.track == 0) s.doubleDensity = false;
    samples.push_back({"mixed-density", ImdFromDisk(disk)});
  }
  // A two-sided double-density DOS disk, compressed, with data errors.
  {
    DosDisk d = TwoFileDisk({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
    ImdOptions options;
    // Positions count sectors in storage order. ToImd still writes data for these sectors; only
    // their type rises by 4.
    options.dataErrors = {d.TrackStart(3), d.DirStart() + 2};
    samples.push_back({"two-sided", ImdFromDisk(d.disk(), options)});
  }
  return samples;
}

}  // namespace vorlip::testing
