// A CP/M disk under one parameter set: where each 128-byte record of the
// data area lies (tracks after the reserved ones, sides alternating, the
// skew table within a track), the directory's bytes, a file's blocks.
#include <algorithm>

#include "dos/cpm/cpm.h"

namespace vorlip {

namespace {

// Logical sector i of a track is physical sector table[i]: each next one
// `skew` on from the last, moved on past those already taken.
std::vector<int> SkewTable(int sectors, int skew) {
  // Each pass takes one sector, so the search for an untaken one must end. With 10 sectors and a
  // skew of 2 the table runs 0, 2, 4, 6, 8; the next step lands on 0 again, which is taken, so it
  // moves on to 1 and gives 1, 3, 5, 7, 9.
  std::vector<int> table;
  std::vector<bool> taken(static_cast<std::size_t>(sectors), false);
  int j = 0;
  for (int i = 0; i < sectors; ++i) {
    while (taken[static_cast<std::size_t>(j)]) j = (j + 1) % sectors;
    table.push_back(j);
    taken[static_cast<std::size_t>(j)] = true;
    j = (j + skew) % sectors;
  }
  return table;
}

}  // namespace

std::string CpmRecord::FileName() const {
  std::string out;
  for (char c : name)
    if (c != ' ') out += c;
  std::string ext;
  for (char c : type)
    if (c != ' ') ext += c;
  if (!ext.empty()) out += "." + ext;
  return out;
}

// The name and type keep their padding blanks, so the columns line up; only a file of a user other
// than 0 gets the number and colon in front.
std::string CpmRecord::ListText() const {
  std::string text = name + " " + type;
  if (kind == EntryClass::File && user != 0) text = std::to_string(user) + ":" + text;
  return text;
}

CpmDisk::CpmDisk(std::shared_ptr<const SectorMap> map, const CpmParameters& p)
    : map_(std::move(map)), p_(p), skew_(SkewTable(std::max(1, p.sectorsPerTrack), std::max(1, p.skew))) {
  const int records = p_.dirEntries * kCpmEntrySize / kCpmRecord;
  // Filled with the free marker first, so a record that can't be read leaves free entries behind;
  // the count of such records is what makes ReadCpmDirectory refuse the disk.
  directory_.assign(static_cast<std::size_t>(p_.dirEntries) * kCpmEntrySize, kCpmFreeUser);
  for (int r = 0; r < records; ++r) {
    const PhysicalSector* sector = nullptr;
    const std::uint8_t* bytes = Record(r, &sector);
    if (!bytes || sector->soundness == Soundness::Missing) {
      ++directoryMissing_;
      continue;
    }
    std::copy(bytes, bytes + kCpmRecord, directory_.begin() + static_cast<std::ptrdiff_t>(r) * kCpmRecord);
  }
}

// For example, with 256-byte sectors, 10 a track, 2 reserved tracks, 2 sides, a skew of 2 and
// first ID 1, record 45 is in logical sector 22, so track 4, place 2: cylinder 2, head 0, physical
// sector 4, ID 5.
CpmDisk::Place CpmDisk::PlaceOfRecord(wide n) const {
  const int perSector = p_.sectorSize / kCpmRecord;
  const wide logical = n / perSector;
  const wide track = p_.reservedTracks + logical / p_.sectorsPerTrack;
  const int physical = skew_[static_cast<std::size_t>(logical % p_.sectorsPerTrack)];
  Place place;
  // The cap keeps a huge record number from overflowing the int.
  place.cylinder = static_cast<int>(std::min<wide>(track / p_.sides, 1 << 20));
  place.head = static_cast<int>(track % p_.sides);
  place.id = physical + (place.head == 0 ? p_.firstId : p_.firstIdSide1);
  return place;
}

// Answers from the index where it reaches and from the map otherwise, with the same result. A
// sector of another size counts as absent, since Record works out its offsets from the set's
// sector size.
const PhysicalSector* CpmDisk::SectorOf(wide logical) const {
  if (logical >= 0 && logical < static_cast<wide>(index_.size())) return index_[static_cast<std::size_t>(logical)];
  const Place place = PlaceOfRecord(logical * (p_.sectorSize / kCpmRecord));
  const PhysicalSector* sector = map_->Find(place.cylinder, place.head, place.id);
  return sector && sector->size == p_.sectorSize ? sector : nullptr;
}

// The position in the index is the logical sector number, so the order here must match
// PlaceOfRecord. The entries point into the map's sectors, which must not change afterwards.
void CpmDisk::IndexSectors() {
  index_.clear();
  const wide tracks = static_cast<wide>(map_->Cylinders()) * p_.sides - p_.reservedTracks;
  std::vector<const PhysicalSector*> index;
  index.reserve(static_cast<std::size_t>(tracks > 0 ? tracks * p_.sectorsPerTrack : 0));
  // Track by track, as SectorOf finds each logical sector.
  for (wide track = p_.reservedTracks; track < p_.reservedTracks + tracks; ++track) {
    const int head = static_cast<int>(track % p_.sides);
    const PhysicalTrack* held = map_->Track(static_cast<int>(std::min<wide>(track / p_.sides, 1 << 20)), head);
    const int first = head == 0 ? p_.firstId : p_.firstIdSide1;
    for (int i = 0; i < p_.sectorsPerTrack; ++i) {
      const int id = skew_[static_cast<std::size_t>(i)] + first;
      const PhysicalSector* found = nullptr;
      if (held)
        for (const PhysicalSector& sector : held->sectors)
          if (sector.id == id) {
            found = &sector;
            break;
          }
      // An absent sector still takes its place as null, or all later ones would shift.
      index.push_back(found && found->size == p_.sectorSize ? found : nullptr);
    }
  }
  index_ = std::move(index);
}

const std::uint8_t* CpmDisk::Record(wide n, const PhysicalSector** found) const {
  if (found) *found = nullptr;
  // VisitRecords hands out -1 for a hole, which ends here as no bytes.
  if (n < 0) return nullptr;
  const int perSector = p_.sectorSize / kCpmRecord;
  const PhysicalSector* sector = SectorOf(n / perSector);
  if (!sector) return nullptr;
  if (found) *found = sector;
  return map_->Data(*sector) + (n % perSector) * kCpmRecord;
}

CpmDisk::EntryBlocks CpmDisk::Blocks(int entry) const {
  EntryBlocks blocks;
  if (entry < 0 || entry >= p_.dirEntries) return blocks;
  const std::uint8_t* e = directory_.data() + static_cast<std::size_t>(entry) * kCpmEntrySize;
  if (p_.twoByteBlocks) {
    // Low byte first: 0x2C, 0x01 is block 300.
    for (int k = 0; k < 8; ++k) blocks.numbers[static_cast<std::size_t>(k)] = e[16 + 2 * k] + 256 * e[17 + 2 * k];
    blocks.count = 8;
  } else {
    for (int k = 0; k < 16; ++k) blocks.numbers[static_cast<std::size_t>(k)] = e[16 + k];
    blocks.count = 16;
  }
  return blocks;
}

void CpmDisk::VisitRuns(const CpmRecord& r, const std::function<void(wide, int)>& visit, wide limit) const {
  // Each entry covers (EXM + 1) x 128 records; all but the last are full.
  const int perEntry = (p_.ExtentMask() + 1) * 128;
  const int perBlock = p_.RecordsPerBlock();
  if (perBlock <= 0) return;
  wide left = limit < 0 ? r.records : std::min<wide>(r.records, limit);
  for (std::size_t k = 0; k < r.entries.size() && left > 0; ++k) {
    const EntryBlocks blocks = Blocks(r.entries[k]);
    if (blocks.count == 0) return;
    const int here = static_cast<int>(std::min<wide>(left, perEntry));
    for (int i = 0; i < here;) {
      // Records past the entry's last block number are read from that block again.
      const int slot = std::min(i / perBlock, blocks.count - 1);
      const int block = blocks.numbers[static_cast<std::size_t>(slot)];
      // A run stops at the block's end, as the next block may lie anywhere.
      const int count = std::min(here - i, perBlock - i % perBlock);
      // Block 0 is a hole, passed on as -1 with its count so that callers can keep their position.
      // With 16 records a block, block 5 starts at record 80.
      visit(block == 0 ? -1 : static_cast<wide>(block) * perBlock + i % perBlock, count);
      i += count;
    }
    left -= here;
  }
}

void CpmDisk::VisitRecords(const CpmRecord& r, const std::function<void(wide)>& visit, wide limit) const {
  VisitRuns(r, [&visit](wide first, int count) {
    for (int i = 0; i < count; ++i) visit(first < 0 ? -1 : first + i);
  }, limit);
}

}  // namespace vorlip
