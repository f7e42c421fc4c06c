/*
 * Builds CP/M disks from recipes and wraps them as disk images. BuildCpmSectors lays out directory
 * and file data in 128-byte records, which Layout maps through the reserved tracks and the skew to
 * physical sectors. The resulting list, ordered by cylinder, head and position, is what the dump,
 * JV3, DMK and IMD writers take. CpmDiskdef describes the same recipe to cpmtools. The sample
 * recipes at the end use fixed text and seeded bytes, so each call gives the same disks.
 */
#include "testkit/cpm_disk.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

namespace vorlip::testing {

namespace {

constexpr int kRecord = 128;

// Rounds the quotient up, for a of zero or more: 3000 bytes in records of 128 give 24, and 0 gives
// 0.
int Ceil(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

// Logical sector i of a track is physical sector table[i] (as cpmtools
// counts its skew).
std::vector<int> Skew(int sectors, int skew) {
  std::vector<int> table;
  std::vector<bool> taken(static_cast<std::size_t>(sectors), false);
  // Steps by the skew and moves on to the next free place on a collision. For 18 sectors and skew
  // 2 the table runs 0, 2, ... 16, then 0 is taken, so 1, 3, ... 17. Positions count from 0,
  // whatever the sector IDs are.
  for (int i = 0, j = 0; i < sectors; ++i, j = (j + skew) % sectors) {
    while (taken[static_cast<std::size_t>(j)]) j = (j + 1) % sectors;
    table.push_back(j);
    taken[static_cast<std::size_t>(j)] = true;
  }
  return table;
}

class Layout {
 public:
  explicit Layout(const CpmParameters& p) : p_(p), skew_(Skew(p.sectorsPerTrack, std::max(1, p.skew))) {}

  // Makes a sector on first use, filled with E5, so places never written read as blank. References
  // stay valid while others are added, because a std::map does not move its elements.
  Bytes& Sector(int track, int physical) {
    auto key = std::make_pair(track, physical);
    auto it = sectors_.find(key);
    if (it == sectors_.end()) it = sectors_.emplace(key, Bytes(static_cast<std::size_t>(p_.sectorSize), 0xE5)).first;
    return it->second;
  }
  // Record n of the data area.
  std::uint8_t* Record(long long n) {
    // With 512-byte sectors, 10 to a track, 4 reserved tracks and no skew, record 45 is in logical
    // sector 11: track 5, position 1, byte 128. The pointer is good for one record only, as the
    // next may lie in another sector.
    const int perSector = p_.sectorSize / kRecord;
    const long long logical = n / perSector;
    const int track = p_.reservedTracks + static_cast<int>(logical / p_.sectorsPerTrack);
    const int physical = skew_[static_cast<std::size_t>(logical % p_.sectorsPerTrack)];
    return Sector(track, physical).data() + (n % perSector) * kRecord;
  }
  const std::map<std::pair<int, int>, Bytes>& Sectors() const { return sectors_; }

 private:
  CpmParameters p_;
  std::vector<int> skew_;
  std::map<std::pair<int, int>, Bytes> sectors_;  // (one-sided track, physical position)
};

// Fills bytes 1 to 11 of a directory entry, padding with spaces and cutting longer names. The
// attributes are the top bits of the three type characters, so they are set after the characters
// are stored.
void PutName(std::uint8_t* e, const CpmFileRecipe& f) {
  for (int i = 0; i < 8; ++i) e[1 + i] = static_cast<std::uint8_t>(i < static_cast<int>(f.name.size()) ? f.name[static_cast<std::size_t>(i)] : ' ');
  for (int i = 0; i < 3; ++i) e[9 + i] = static_cast<std::uint8_t>(i < static_cast<int>(f.type.size()) ? f.type[static_cast<std::size_t>(i)] : ' ');
  if (f.readOnly) e[9] |= 0x80;
  if (f.system) e[10] |= 0x80;
  if (f.archived) e[11] |= 0x80;
}

// Writes the 15 bytes of a CP/M 2.2 disk parameter block, words low byte first. Track length is
// counted in 128-byte records, and the block and directory limits are highest numbers, not counts.
void PutParameterBlock(std::uint8_t* b, const CpmParameters& p, bool cylinderWide) {
  const int spt = p.RecordsPerTrack() * (cylinderWide ? p.sides : 1);
  // The block shift: 2048 is 128 shifted by 4, so the block mask beside it becomes 15.
  int bsh = 0;
  while ((kRecord << bsh) < p.blockSize) ++bsh;
  const int dsm = p.Blocks() - 1, drm = p.dirEntries - 1;
  // One bit for each directory block, from the top down: 3 blocks give E000, stored as E0 00. The
  // word has room for 16.
  const int al = (0xFFFF << (16 - p.DirectoryBlocks())) & 0xFFFF;
  // When a track means a whole cylinder, the reserved tracks are counted that way too: 6 on two
  // sides become 3.
  const int off = cylinderWide ? p.reservedTracks / p.sides : p.reservedTracks;
  const int bytes[15] = {spt & 0xFF, spt >> 8, bsh,       (1 << bsh) - 1, p.ExtentMask(), dsm & 0xFF, dsm >> 8, drm & 0xFF,
                         drm >> 8,   al >> 8,  al & 0xFF, 0,              0,              off & 0xFF, off >> 8};
  for (int i = 0; i < 15; ++i) b[i] = static_cast<std::uint8_t>(bytes[i]);
}

}  // namespace

Bytes CpmRecords(const CpmFileRecipe& f) {
  Bytes out = f.data;
  // The last record is filled up with 1A, the CP/M end-of-text mark: 3000 bytes become 3072. Empty
  // data stays empty, and an exact multiple gains nothing.
  out.resize(static_cast<std::size_t>(Ceil(static_cast<long long>(f.data.size()), kRecord)) * kRecord, 0x1A);
  return out;
}

std::vector<CpmSector> BuildCpmSectors(const CpmDiskRecipe& recipe, bool forDump) {
  const CpmParameters& p = recipe.p;
  Layout layout(p);
  // E5 in the first byte marks an entry as unused, so slots never handed out need no further work.
  std::vector<std::uint8_t> dir(static_cast<std::size_t>(p.dirEntries) * 32, 0xE5);
  int nextSlot = 0;
  // Hands out the next directory entry. With date stamps, slots 3, 7, 11 and so on are passed over
  // and filled in later.
  auto slot = [&]() -> std::uint8_t* {
    while (recipe.dateStamps && nextSlot % 4 == 3) ++nextSlot;
    if (nextSlot >= p.dirEntries) throw std::runtime_error("the directory is full");
    return dir.data() + 32 * nextSlot++;
  };
  if (recipe.label) {
    std::uint8_t* e = slot();
    std::fill(e, e + 32, 0);
    // Status 20 marks a disk label, which takes the first slot because it is placed before the
    // files.
    e[0] = 0x20;
    CpmFileRecipe name;
    name.name = "BUILT";
    name.type = "LBL";
    PutName(e, name);
  }
  // The directory occupies the first blocks of the data area, so file blocks are numbered from
  // just after it and never reused.
  int nextBlock = p.DirectoryBlocks();
  // One entry may cover several 16 KiB extents. A mask of 3 means 4 extents, so 512 records.
  const int perEntry = (p.ExtentMask() + 1) * 128;
  const int perBlock = p.RecordsPerBlock();
  for (const CpmFileRecipe& f : recipe.files) {
    const Bytes data = CpmRecords(f);
    const int records = static_cast<int>(data.size() / kRecord);
    // A file with no data still gets one entry, with a record count of 0 and no blocks.
    const int entries = std::max(1, Ceil(records, perEntry));
    for (int k = 0; k < entries; ++k) {
      const int recs = std::min(perEntry, records - k * perEntry);
      // Finds the last extent this entry reaches. Taking one from the count keeps a full extent at
      // 128 records instead of starting another. With a mask of 3, a file of 1172 records ends in
      // an entry of 148: within is 1, the extent is 2 * 4 + 1 = 9, and the count is 20.
      const int within = recs == 0 ? 0 : (recs - 1) / 128;
      const int extent = k * (p.ExtentMask() + 1) + within;
      std::uint8_t* e = slot();
      std::fill(e, e + 32, 0);
      e[0] = static_cast<std::uint8_t>(f.user);
      PutName(e, f);
      // The extent number is split: its low five bits go here and the rest in byte 14, so extent
      // 33 is stored as 1 and 1.
      e[12] = static_cast<std::uint8_t>(extent & 31);
      e[14] = static_cast<std::uint8_t>(extent >> 5);
      e[15] = static_cast<std::uint8_t>(recs - within * 128);
      const int blocks = Ceil(static_cast<long long>(recs) * kRecord, p.blockSize);
      for (int b = 0; b < blocks; ++b) {
        const int block = nextBlock++;
        if (block >= p.Blocks()) throw std::runtime_error("the disk is full");
        if (p.twoByteBlocks) {
          e[16 + 2 * b] = static_cast<std::uint8_t>(block & 0xFF);
          e[17 + 2 * b] = static_cast<std::uint8_t>(block >> 8);
        } else {
          // One byte reaches block 255, so this form suits disks of at most 256 blocks.
          e[16 + b] = static_cast<std::uint8_t>(block);
        }
        for (int r = 0; r < perBlock; ++r) {
          // The record's number within the file, counted over earlier entries and blocks. Past the
          // file's end the rest of the block keeps its E5 fill.
          const long long record = static_cast<long long>(k) * perEntry + b * perBlock + r;
          if (record >= records) break;
          std::copy_n(data.begin() + record * kRecord, kRecord, layout.Record(static_cast<long long>(block) * perBlock + r));
        }
      }
    }
  }
  for (const CpmFileRecipe& f : recipe.erased) {
    std::uint8_t* e = slot();
    std::fill(e, e + 32, 0);
    // The name stays readable behind the E5 mark. The entry claims one record but names no blocks,
    // and no data is written for it.
    e[0] = 0xE5;
    PutName(e, f);
    e[15] = 1;
  }
  if (recipe.dateStamps)
    for (int n = 3; n < p.dirEntries; n += 4) {
      // Status 21 marks a date stamp entry, here with empty stamps. These are the slots passed
      // over above.
      std::uint8_t* e = dir.data() + 32 * n;
      std::fill(e, e + 32, 0);
      e[0] = 0x21;
    }
  // The directory reaches the disk only here, after the last change to an entry. It goes through
  // Record, so the skew applies to it as it does to file data.
  for (int r = 0; r < p.dirEntries * 32 / kRecord; ++r) std::copy_n(dir.begin() + r * kRecord, kRecord, layout.Record(r));
  if (recipe.parameterBlock) {
    // Two or more reserved tracks put the block at the start of track 1, still ahead of the
    // directory. The recipe can have it state a different shape from the one the disk is built
    // with.
    const int track = p.reservedTracks > 1 ? 1 : 0;
    PutParameterBlock(layout.Sector(track, 0).data(), recipe.blockSays ? *recipe.blockSays : p, recipe.cylinderWideBlock);
  }

  std::vector<CpmSector> out;
  // A negative count means all cylinders. A smaller count cuts the image short, though files were
  // laid out for the full disk.
  const int cylinders = recipe.cylindersWritten >= 0 ? recipe.cylindersWritten : p.cylinders;
  for (int c = 0; c < cylinders; ++c)
    for (int h = 0; h < p.sides; ++h) {
      // Sixteen 128-byte sectors stand in for whatever the layout holds on this track. A dump
      // keeps the regular sectors, since the shorter track would shift everything after it: with
      // 18 sectors of 256 bytes, 2048 bytes would replace 4608.
      if (recipe.singleDensityTrack0 && !forDump && c == 0 && h == 0) {
        for (int k = 0; k < 16; ++k) out.push_back({0, 0, 1 + k, false, Bytes(128, 0xE5), false});
        continue;
      }
      const int track = c * p.sides + h;
      for (int k = 0; k < p.sectorsPerTrack; ++k) {
        CpmSector s;
        s.cylinder = c;
        s.head = h;
        // IDs follow the physical position, not the skew. A first ID of 18 on side 1 numbers its
        // 18 sectors 18 to 35.
        s.id = k + (h == 0 ? p.firstId : p.firstIdSide1);
        s.data = layout.Sector(track, k);
        out.push_back(std::move(s));
      }
    }
  return out;
}

// The output carries no IDs, densities or error marks, so a sector's place follows from the order
// of the list alone.
Bytes CpmToDump(const std::vector<CpmSector>& sectors) {
  Bytes out;
  for (const CpmSector& s : sectors) out.insert(out.end(), s.data.begin(), s.data.end());
  return out;
}

Bytes CpmToJv3(const std::vector<CpmSector>& sectors) {
  if (sectors.size() > 2901) throw std::runtime_error("more sectors than one JV3 header table holds");
  // The table takes 2901 entries of 3 bytes, 8703 in all, and one last byte where FF means
  // writable. Unused entries stay FF.
  Bytes out(8704, 0xFF);
  for (std::size_t i = 0; i < sectors.size(); ++i) {
    const CpmSector& s = sectors[i];
    const int size = static_cast<int>(s.data.size());
    // JV3 has its own size codes, which differ from those in an ID field. A double-density
    // 512-byte sector on side 1 gets flags 80 + 10 + 3 = 93.
    const int code = size == 256 ? 0 : size == 128 ? 1 : size == 1024 ? 2 : 3;
    out[3 * i] = static_cast<std::uint8_t>(s.cylinder);
    out[3 * i + 1] = static_cast<std::uint8_t>(s.id);
    out[3 * i + 2] = static_cast<std::uint8_t>((s.doubleDensity ? 0x80 : 0) | (s.head ? 0x10 : 0) |
                                               (s.badCrc ? 0x08 : 0) | code);
  }
  // The data has to follow in the table's order, because the entries hold no offsets.
  for (const CpmSector& s : sectors) out.insert(out.end(), s.data.begin(), s.data.end());
  return out;
}

// Each track is written at the same length, even one without sectors, since DMK finds a track by
// its position. The length includes the 128-byte pointer table.
Bytes CpmToDmk(const std::vector<CpmSector>& sectors, int trackLength) {
  int cylinders = 0, sides = 1;
  for (const CpmSector& s : sectors) {
    cylinders = std::max(cylinders, s.cylinder + 1);
    if (s.head == 1) sides = 2;
  }
  Bytes out(16, 0);
  out[1] = static_cast<std::uint8_t>(cylinders);
  out[2] = static_cast<std::uint8_t>(trackLength & 0xFF);
  out[3] = static_cast<std::uint8_t>(trackLength >> 8);
  // Flag 10 says the image has one side; without it a reader expects two tracks for each cylinder.
  out[4] = sides == 1 ? 0x10 : 0;
  for (int c = 0; c < cylinders; ++c)
    for (int h = 0; h < sides; ++h) {
      Bytes track(static_cast<std::size_t>(trackLength), 0x4E);
      std::fill(track.begin(), track.begin() + 128, 0);
      std::size_t pos = 128 + 32, pointer = 0;
      // Writes a byte repeatedly at the current place. Single-density bytes are stored twice, as
      // DMK does by default, so they use double the room.
      auto put = [&](int byte, int times, bool doubled) {
        for (int i = 0; i < times * (doubled ? 2 : 1); ++i) {
          if (pos >= track.size()) throw std::runtime_error("the sectors do not fit the DMK track");
          track[pos++] = static_cast<std::uint8_t>(byte);
        }
      };
      for (const CpmSector& s : sectors) {
        if (s.cylinder != c || s.head != h) continue;
        const bool dd = s.doubleDensity, twice = !dd;
        // The ID field's size code: the length is 128 shifted left by it.
        const int code = s.data.size() == 128 ? 0 : s.data.size() == 256 ? 1 : s.data.size() == 512 ? 2 : 3;
        put(0x00, dd ? 12 : 6, twice);
        if (dd) put(0xA1, 3, false);
        const std::size_t id = pos;
        // The pointer leads to the FE mark, counted from the start of the track, with the top bit
        // set for double density. The first such sector has its mark at 160 + 12 + 3 = 175, so the
        // pointer is 80AF, stored as AF 80.
        const int offset = static_cast<int>(id) | (dd ? 0x8000 : 0);
        track[2 * pointer] = static_cast<std::uint8_t>(offset & 0xFF);
        track[2 * pointer + 1] = static_cast<std::uint8_t>(offset >> 8);
        ++pointer;
        const Bytes idField = {0xFE, static_cast<std::uint8_t>(s.cylinder), static_cast<std::uint8_t>(s.head),
                               static_cast<std::uint8_t>(s.id), static_cast<std::uint8_t>(code)};
        for (std::uint8_t b : idField) put(b, 1, twice);
        const std::uint16_t idCrc = FieldCrc(dd, idField);
        put(idCrc >> 8, 1, twice);
        put(idCrc & 0xFF, 1, twice);
        put(dd ? 0x4E : 0xFF, dd ? 22 : 11, twice);
        put(0x00, dd ? 12 : 6, twice);
        if (dd) put(0xA1, 3, false);
        Bytes field = {0xFB};
        field.insert(field.end(), s.data.begin(), s.data.end());
        for (std::uint8_t b : field) put(b, 1, twice);
        std::uint16_t crc = FieldCrc(dd, field);
        // Flipping some bits ensures the stored CRC differs from the computed one, while the data
        // itself stays intact.
        if (s.badCrc) crc ^= 0x5A5A;
        put(crc >> 8, 1, twice);
        put(crc & 0xFF, 1, twice);
        put(dd ? 0x4E : 0xFF, dd ? 24 : 12, twice);
      }
      out.insert(out.end(), track.begin(), track.end());
    }
  return out;
}

Bytes CpmToImd(const std::vector<CpmSector>& sectors) {
  ImdPlan plan;
  plan.comment = "CP/M disk built in code";
  for (const CpmSector& s : sectors) {
    // A new track begins when cylinder or head changes, so the sectors must come grouped by track.
    // The first one decides the track's mode.
    if (plan.tracks.empty() || plan.tracks.back().cylinder != s.cylinder || plan.tracks.back().head != s.head) {
      ImdTrackPlan t;
      // IMD modes: 5 is double density and 2 single, both at 250 kbps.
      t.mode = s.doubleDensity ? 5 : 2;
      t.cylinder = s.cylinder;
      t.head = s.head;
      plan.tracks.push_back(t);
    }
    ImdSectorPlan sector;
    sector.number = s.id;
    sector.data = s.data;
    // IMD record type 1 is normal data, and 5 is normal data read with an error.
    sector.type = s.badCrc ? 5 : 1;
    plan.tracks.back().sectors.push_back(sector);
  }
  return ToImd(plan);
}

// Tracks are counted one side at a time, as in Layout, so 80 cylinders on two sides give 160 and
// the boot tracks are in the same unit. A skew below 1 is written as 1, matching the layout.
std::string CpmDiskdef(const CpmDiskRecipe& recipe, const std::string& name) {
  const CpmParameters& p = recipe.p;
  return "diskdef " + name + "\n  seclen " + std::to_string(p.sectorSize) + "\n  tracks " +
         std::to_string(p.cylinders * p.sides) + "\n  sectrk " + std::to_string(p.sectorsPerTrack) +
         "\n  blocksize " + std::to_string(p.blockSize) + "\n  maxdir " + std::to_string(p.dirEntries) +
         "\n  skew " + std::to_string(std::max(1, p.skew)) + "\n  boottrk " + std::to_string(p.reservedTracks) +
         "\n  os 2.2\nend\n";
}

namespace {

// Repeats the line and cuts at the exact length, often in mid-line: 21 characters for 3000 bytes
// make 143 copies, less the last 3 bytes. The line must not be empty, or the loop would not end.
Bytes Text(const std::string& line, int bytes) {
  Bytes out;
  while (static_cast<int>(out.size()) < bytes) out.insert(out.end(), line.begin(), line.end());
  out.resize(static_cast<std::size_t>(bytes));
  return out;
}

// A linear congruential generator, so a seed gives the same bytes each time. It takes bits 16 to
// 23, because the low bits of such a generator repeat after short periods.
Bytes Binary(int seed, int bytes) {
  Bytes out(static_cast<std::size_t>(bytes));
  unsigned x = static_cast<unsigned>(seed) * 2654435761u + 1;
  for (auto& b : out) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return out;
}

CpmFileRecipe File(int user, const std::string& name, const std::string& type, Bytes data) {
  CpmFileRecipe f;
  f.user = user;
  f.name = name;
  f.type = type;
  f.data = std::move(data);
  return f;
}

}  // namespace

std::vector<SampleCpmDisk> SampleCpmDisks() {
  std::vector<SampleCpmDisk> disks;
  {
    // Two-byte block numbers; files of several extents and users, the same
    // name in two users, an erased entry with a name, a zero-length file.
    SampleCpmDisk d{"TwoByteBlocks512x10x2", {}};
    // 156 data tracks of 5120 bytes make 390 blocks of 2048, more than one byte can number.
    d.recipe.p = CpmShape(512, 10, 2, 0, 0, 2048, 192, 4, true, 1, 80);
    d.recipe.files = {File(0, "README", "TXT", Text("A TEXT OF THE DISK.\r\n", 3000)),
                    File(0, "BIG", "DAT", Binary(1, 40000)),
                    File(1, "README", "TXT", Text("USER ONE HAS ITS OWN.\r\n", 700)),
                    File(0, "EMPTY", "", {}),
                    File(3, "TOOL", "COM", Binary(2, 5000))};
    // The attributes are set by position in the list above, here BIG and TOOL, so reordering the
    // files moves them.
    d.recipe.files[1].readOnly = true;
    d.recipe.files[4].system = true;
    d.recipe.erased = {File(0, "GONE", "BAK", {})};
    disks.push_back(d);
  }
  {
    // One-byte block numbers, 4 KiB blocks, a cylinder-wide parameter block.
    SampleCpmDisk d{"OneByteBlocks1024x5x2", {}};
    d.recipe.p = CpmShape(1024, 5, 2, 0, 0, 4096, 256, 6, false, 1, 80);
    d.recipe.files = {File(0, "LETTER", "DOC", Text("DEAR READER,\r\n", 9000)),
                    File(0, "HUGE", "BIN", Binary(3, 150000)),
                    File(2, "NOTES", "TXT", Text("NOTE\r\n", 300))};
    d.recipe.files[0].archived = true;
    d.recipe.parameterBlock = true;
    // The block then states 80 records to a track and 3 reserved, for a disk laid out with 40 and
    // 6.
    d.recipe.cylinderWideBlock = true;
    disks.push_back(d);
  }
  {
    // Side 1 numbered on from side 0, a single-density track 0, date stamps
    // and a label.
    SampleCpmDisk d{"SideOneNumberedOn256x18x2", {}};
    d.recipe.p = CpmShape(256, 18, 2, 0, 18, 4096, 128, 6, false, 1, 80);
    d.recipe.files = {File(0, "STAMPED", "TXT", Text("STAMPED TEXT\r\n", 6000)),
                    File(0, "PROG", "COM", Binary(4, 20000)), File(5, "OTHER", "ASM", Text(" ORG 100H\r\n", 2000))};
    d.recipe.singleDensityTrack0 = true;
    d.recipe.dateStamps = true;
    // The label takes slot 0 and STAMPED slot 1, while slot 3 is kept for the first date stamp
    // entry.
    d.recipe.label = true;
    disks.push_back(d);
  }
  {
    // Skew 2 on one side of 18 sectors numbered from 1.
    SampleCpmDisk d{"Skew2On256x18x1", {}};
    d.recipe.p = CpmShape(256, 18, 1, 1, 1, 2048, 128, 2, false, 2, 40);
    // SKEWED is longer than a 4608-byte track, so reading its sectors in ID order would scramble
    // it.
    d.recipe.files = {File(0, "INTRO", "TXT", Text("READ ME FIRST.\r\n", 2000)), File(0, "CODE", "COM", Binary(6, 2048)),
                    File(0, "SKEWED", "TXT", Text("THE SKEW SHOWS IN THE DATA ONLY.\r\n", 12000))};
    disks.push_back(d);
  }
  {
    // Skew 2 on one side of 10 sectors of 512 bytes, no system tracks.
    SampleCpmDisk d{"Skew2On512x10x1", {}};
    // With no reserved tracks the directory starts at the first sector of the disk.
    d.recipe.p = CpmShape(512, 10, 1, 1, 1, 2048, 128, 0, false, 2, 80);
    d.recipe.files = {File(0, "MANUAL", "TXT", Text("CHAPTER ONE. THE MANUAL.\r\n", 30000)),
                    File(4, "DATA", "BIN", Binary(5, 9000))};
    disks.push_back(d);
  }
  return disks;
}

CpmDiskRecipe LargestCpmDisk() {
  CpmDiskRecipe recipe;
  recipe.p = CpmShape(512, 10, 2, 0, 0, 2048, 192, 4, true, 1, 80);
  // 180 files of one to a few blocks each, over users 0-3.
  for (int i = 0; i < 180; ++i) {
    // Sizes run from 1500 to 4499 bytes, so 1 to 3 blocks and a single entry each: 180 of the 192
    // slots. Larger sizes could fill the disk and make BuildCpmSectors throw.
    const int bytes = 1500 + (i * 2713) % 3000;
    const std::string name = "FILE" + std::to_string(i);
    recipe.files.push_back(i % 3 == 0 ? File(i % 4, name, "BIN", Binary(i, bytes))
                                    : File(i % 4, name, "TXT", Text("LINE " + std::to_string(i) + " OF TEXT.\r\n", bytes)));
  }
  return recipe;
}

}  // namespace vorlip::testing
