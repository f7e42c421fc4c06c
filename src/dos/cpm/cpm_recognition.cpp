// Which parameter set a disk has.  The geometry of the data tracks first
// (the sector size, count and first number most tracks beyond cylinder 0
// share; track 0 may differ and is reserved); then the sets a parameter
// block in the system tracks describes, then the known shapes of that
// geometry; where none of them checks out, the sets searched for: the
// directory's place by trying 0-6 system tracks (its first record must
// hold a file's entry and nothing implausible), then every block size,
// width of block numbers and directory size (the largest first) and skew.  A set is taken only where its directory checks out
// (cpm_directory.cpp); of several that do, the one that lists the most
// files (a larger directory whose further entries check out too), then the
// one under which the files' first records read most like text (the skew
// shows only there), then the earlier.
#include <algorithm>
#include <map>
#include <tuple>

#include "dos/cpm/cpm.h"

namespace vorlip {

namespace {

constexpr int kParameterBlockSize = 15;
constexpr int kSystemCylinders = 4;       // where parameter blocks are looked for
constexpr int kMostReservedTracks = 10;
constexpr int kMostParameterSets = 8;
constexpr int kRecordsTried = 16;         // of each file, for the text test

struct Geometry {
  int size = 0, sectors = 0, sides = 1, firstId = 0, firstIdSide1 = 0;
};

// The (size, count, lowest ID) of a track, from its sectors.
std::tuple<int, int, int> Signature(const PhysicalTrack& t) {
  int lowest = 256;
  for (const PhysicalSector& s : t.sectors) lowest = std::min(lowest, s.id);
  return {t.sectors.front().size, static_cast<int>(t.sectors.size()), lowest};
}

std::optional<Geometry> DataGeometry(const SectorMap& map) {
  std::map<std::tuple<int, int, int>, int> count[2];
  const bool beyondZero = map.Cylinders() > 1;
  for (const PhysicalTrack& t : map.Tracks()) {
    if (t.sectors.empty() || (beyondZero && t.cylinder == 0)) continue;
    ++count[t.head][Signature(t)];
  }
  if (count[0].empty()) return std::nullopt;
  auto most = [](const std::map<std::tuple<int, int, int>, int>& m) {
    return std::max_element(m.begin(), m.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
  };
  const auto [size, sectors, first] = most(count[0]);
  Geometry g{size, sectors, 1, first, first};
  if (!count[1].empty()) {
    const auto [size1, sectors1, first1] = most(count[1]);
    if (size1 == size && sectors1 == sectors) {
      g.sides = 2;
      g.firstIdSide1 = first1;
    }
  }
  return g;
}

int Word(const std::uint8_t* b) { return b[0] + 256 * b[1]; }

// A set on geometry `g`, its other parameters as they start.
CpmParameters OnGeometry(const Geometry& g) {
  CpmParameters p;
  p.sectorSize = g.size;
  p.sectorsPerTrack = g.sectors;
  p.sides = g.sides;
  p.firstId = g.firstId;
  p.firstIdSide1 = g.firstIdSide1;
  return p;
}

// The set a parameter block at `b` gives on geometry `g`, when it is one.
std::optional<CpmParameters> FromParameterBlock(const std::uint8_t* b, const Geometry& g, int cylinders) {
  if (b[2] < 3 || b[2] > 7 || b[3] != (1 << b[2]) - 1) return std::nullopt;  // BSH and BLM, the rarest pair
  const int spt = Word(b), bsh = b[2], blm = b[3], exm = b[4], dsm = Word(b + 5), drm = Word(b + 7);
  const int al = b[9] * 256 + b[10], off = Word(b + 13);
  const int perTrack = g.sectors * (g.size / kCpmRecord);
  if (bsh < 3 || bsh > 7 || blm != (1 << bsh) - 1) return std::nullopt;
  int sidesPerTrack = 0;
  if (spt == perTrack) sidesPerTrack = 1;
  else if (g.sides == 2 && spt == 2 * perTrack) sidesPerTrack = 2;
  else return std::nullopt;
  CpmParameters p = OnGeometry(g);
  p.blockSize = kCpmRecord << bsh;
  p.twoByteBlocks = dsm > 255;
  if (p.ExtentMask() < 0 || exm != p.ExtentMask()) return std::nullopt;
  p.dirEntries = drm + 1;
  if (p.dirEntries % 4 != 0 || p.dirEntries > 2048) return std::nullopt;
  const int dirBlocks = p.DirectoryBlocks();
  if (dirBlocks > 16 || al != (0xFFFF << (16 - dirBlocks) & 0xFFFF)) return std::nullopt;
  p.reservedTracks = off * sidesPerTrack;
  if (p.reservedTracks > kMostReservedTracks) return std::nullopt;
  p.cylinders = cylinders;
  const long long capacity = static_cast<long long>(cylinders) * g.sides - p.reservedTracks;
  if (capacity <= 0 || static_cast<long long>(dsm + 1) * p.blockSize > capacity * perTrack * kCpmRecord ||
      dsm + 1 <= dirBlocks)
    return std::nullopt;
  p.blocksGiven = dsm + 1;
  return p;
}

bool SameSet(const CpmParameters& a, const CpmParameters& b) {
  return a.sectorSize == b.sectorSize && a.sectorsPerTrack == b.sectorsPerTrack && a.sides == b.sides &&
         a.firstId == b.firstId && a.firstIdSide1 == b.firstIdSide1 && a.blockSize == b.blockSize &&
         a.dirEntries == b.dirEntries && a.reservedTracks == b.reservedTracks && a.twoByteBlocks == b.twoByteBlocks &&
         a.skew == b.skew && a.Blocks() == b.Blocks();
}

// How many of the files' first records read as text.
int TextRecords(const CpmDisk& disk, const std::vector<CpmRecord>& records) {
  int clean = 0;
  for (const CpmRecord& r : records) {
    if (r.kind != EntryClass::File) continue;
    disk.VisitRecords(r, [&](wide n) {
      const std::uint8_t* bytes = disk.Record(n);
      if (!bytes) return;
      for (int i = 0; i < kCpmRecord; ++i) {
        const int c = bytes[i];
        if (c == 0x1A) break;
        if (!(c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || (c >= 0x20 && c <= 0x7E))) return;
      }
      ++clean;
    }, kRecordsTried);
  }
  return clean;
}

// Whether the four entries of the directory's first record could begin a
// directory: each a file's, free, a label or date stamps, and one a file's
// with a printable name.
bool OpensADirectory(const std::uint8_t* record) {
  bool file = false;
  for (int k = 0; k < 4; ++k) {
    const std::uint8_t* e = record + k * kCpmEntrySize;
    if (e[0] == kCpmFreeUser || e[0] == kCpmLabel || e[0] == kCpmDateStamps) continue;
    if (e[0] >= kCpmUsers || e[15] > 0x80 || (e[1] & 0x7F) == ' ') return false;
    for (int i = 1; i <= 11; ++i)
      if ((e[i] & 0x7F) < 0x20 || (e[i] & 0x7F) > 0x7E) return false;
    file = true;
  }
  return file;
}

constexpr int kMostSearchedSystemTracks = 6;
constexpr int kSearchedBlocks[] = {1024, 2048, 4096, 8192, 16384};
constexpr int kSearchedEntries[] = {1024, 512, 256, 192, 128, 96, 64, 32};

std::vector<CpmParameters> SearchedSets(const std::shared_ptr<const SectorMap>& map, const Geometry& g) {
  std::vector<CpmParameters> sets;
  CpmParameters base = OnGeometry(g);
  base.cylinders = map->Cylinders();
  for (int reserved = 0; reserved <= kMostSearchedSystemTracks; ++reserved) {
    base.reservedTracks = reserved;
    base.dirEntries = 4;
    base.blockSize = 1024;
    const CpmDisk probe(map, base);
    if (probe.DirectoryMissing() > 0 || !OpensADirectory(probe.Directory().data())) continue;
    for (int block : kSearchedBlocks)
      for (bool twoByte : {false, true})
        for (int entries : kSearchedEntries)
          for (int skew : {1, 2}) {
            CpmParameters p = base;
            p.blockSize = block;
            p.twoByteBlocks = twoByte;
            p.dirEntries = entries;
            p.skew = skew;
            if (p.ExtentMask() < 0 || twoByte != (p.Blocks() > 256) || p.DirectoryBlocks() > 16 ||
                p.DirectoryBlocks() >= p.Blocks())
              continue;
            sets.push_back(p);
          }
  }
  return sets;
}

// Whether an earlier plausible set differs from `q` only in having more
// directory entries, and the entries `q` reads hold fewer of its files
// than its whole directory does: `q` would list just those (it takes every
// entry the larger set takes), so fewer files, and never be taken.
bool ListsFewerThanALargerDirectory(const CpmParameters& q, const std::vector<std::shared_ptr<CpmDisk>>& plausible) {
  for (const auto& disk : plausible) {
    CpmParameters p = disk->Parameters();
    if (p.dirEntries <= q.dirEntries) continue;
    p.dirEntries = q.dirEntries;
    if (!SameSet(p, q)) continue;
    int files = 0, within = 0;
    for (const CpmRecord& r : disk->records) {
      if (r.kind != EntryClass::File) continue;
      ++files;
      if (std::any_of(r.entries.begin(), r.entries.end(), [&](int e) { return e < q.dirEntries; })) ++within;
    }
    if (within < files) return true;
  }
  return false;
}

}  // namespace

std::vector<CpmParameters> ParameterBlockSets(const SectorMap& map) {
  std::vector<CpmParameters> sets;
  const std::optional<Geometry> g = DataGeometry(map);
  if (!g) return sets;
  const int cylinders = std::max(map.Cylinders(), 40);
  for (const PhysicalTrack& t : map.Tracks()) {
    if (t.cylinder >= kSystemCylinders) continue;
    for (const PhysicalSector& s : t.sectors) {
      const std::uint8_t* bytes = map.Data(s);
      const int last = s.size - kParameterBlockSize;
      for (int at = 0; at <= last; ++at) {
        // BSH and BLM, the rarest pair, before anything else.
        const unsigned bsh = bytes[at + 2];
        if (bsh - 3 > 4 || bytes[at + 3] != (1u << bsh) - 1) continue;
        std::optional<CpmParameters> p = FromParameterBlock(bytes + at, *g, cylinders);
        if (!p) continue;
        for (int skew : {1, 2}) {
          p->skew = skew;
          if (std::none_of(sets.begin(), sets.end(), [&](const CpmParameters& q) { return SameSet(q, *p); }))
            sets.push_back(*p);
        }
        if (static_cast<int>(sets.size()) >= kMostParameterSets) return sets;
      }
    }
  }
  return sets;
}

std::shared_ptr<const CpmDisk> RecogniseCpm(std::shared_ptr<const SectorMap> map) {
  if (!map) return nullptr;
  const std::optional<Geometry> g = DataGeometry(*map);
  if (!g || g->size < kCpmRecord || g->size > 1024 || g->size % kCpmRecord != 0) return nullptr;
  std::vector<CpmParameters> candidates = ParameterBlockSets(*map);
  for (CpmParameters p : CpmShapes()) {
    if (p.sectorSize != g->size || p.sectorsPerTrack != g->sectors || p.sides != g->sides || p.firstId != g->firstId)
      continue;
    if (p.sides == 2 && p.firstIdSide1 != g->firstIdSide1) continue;
    p.cylinders = std::max(p.cylinders, map->Cylinders());
    candidates.push_back(p);
  }
  std::vector<std::shared_ptr<CpmDisk>> plausible;
  const auto tryAll = [&](const std::vector<CpmParameters>& sets) {
    for (const CpmParameters& p : sets) {
      if (ListsFewerThanALargerDirectory(p, plausible)) continue;
      auto disk = std::make_shared<CpmDisk>(map, p);
      std::optional<std::vector<CpmRecord>> records = ReadCpmDirectory(*disk);
      if (!records) continue;
      disk->records = std::move(*records);
      plausible.push_back(std::move(disk));
    }
  };
  tryAll(candidates);
  if (plausible.empty()) tryAll(SearchedSets(map, *g));
  auto files = [](const CpmDisk& d) {
    return std::count_if(d.records.begin(), d.records.end(), [](const CpmRecord& r) { return r.kind == EntryClass::File; });
  };
  long most = 0;
  for (const auto& disk : plausible) most = std::max(most, static_cast<long>(files(*disk)));
  std::erase_if(plausible, [&](const auto& disk) { return files(*disk) < most; });
  if (plausible.size() < 2) {
    if (plausible.empty()) return nullptr;
    plausible.front()->IndexSectors();
    return plausible.front();
  }
  std::shared_ptr<CpmDisk> best;
  int bestScore = -1;
  for (auto& disk : plausible) {
    const int score = TextRecords(*disk, disk->records);
    if (score <= bestScore) continue;
    best = disk;
    bestScore = score;
  }
  best->IndexSectors();
  return best;
}

}  // namespace vorlip
