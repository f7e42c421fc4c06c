/*
 * Builds in memory the disk images that the command-line tests run on. Most builders start from a
 * patterned disk with an emptied directory track, put directory entries into chosen logical
 * sectors and slots, and hand the disk to ToJv1, ToJv3 or ToDmk, which turns it into file bytes.
 * Logical sectors count through a whole cylinder, so track 17 begins at 170 with ten sectors, 306
 * with eighteen and 612 with two sides of eighteen. The tests compare names, counts and sector
 * numbers literally, so changing an entry here changes what they must expect.
 */
#include "cli_images.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "testkit/content_files.h"

namespace vorlip::testing {

namespace {

// A patterned disk whose directory track holds no entries yet.
Disk PatternedDisk(const DiskShape& shape) {
  Disk disk = StandardDisk(shape);
  FillWithPatterns(disk);
  // Pattern bytes left in the directory track could be read as entries, so its side 0 is zeroed
  // after the fill. On a two-sided shape side 1 keeps its pattern.
  for (auto& s : disk.sectors)
    if (s.track == shape.dirTrack && s.side == 0) s.data.assign(256, 0);
  // No Newdos/80 marker by accident: byte 239 of every third sector stays clear of 0xA5.
  for (auto& s : disk.sectors)
    if (s.data[239] == 0xA5) s.data[239] = 0;
  return disk;
}

// Status and end-of-file byte keep DirEntry's defaults; callers that need others set them
// afterwards. Extents are byte pairs closed by 0xFF: a track, then the first granule in the high
// three bits and the granule count less one in the low five.
DirEntry Entry(const std::string& name, const std::string& ext, int records, Bytes extents) {
  DirEntry e;
  e.name = name;
  e.ext = ext;
  e.records = records;
  e.extentBytes = std::move(extents);
  return e;
}

Disk Jv1Disk() {
  Disk disk = PatternedDisk(DiskShape{});
  // Written after the pattern fill, which would otherwise overwrite these bytes.
  Bytes& boot = disk.Data(0);
  boot[0] = 0x00;
  boot[1] = 0xFE;
  boot[2] = 0x11;
  return disk;
}

}  // namespace

// Slots differ from list order on purpose: EMPTY sits last on disk and is listed first. GONE has
// status 0 and shares FILE's extent, so a reader that ignored the status would show a fourth
// entry. PROG's 0x01 means two granules of 5 sectors, room for its 10 records.
Bytes GoodJv1() {
  Disk disk = Jv1Disk();
  PutEntry(disk, 172, 0, Entry("FILE", "DAT", 3, {0x05, 0x00, 0xFF}));
  PutEntry(disk, 172, 1, DirEntry{0x00, "GONE", "DAT", 1, {0x05, 0x00, 0xFF}});  // not listed
  PutEntry(disk, 172, 2, Entry("PROG", "BAS", 10, {0x06, 0x01, 0xFF}));
  PutEntry(disk, 173, 5, Entry("EMPTY", "", 0, {0xFF}));
  return ToJv1(disk);
}

// 0x5A is track 90 on a 40-track disk. The two DUP entries lie in different directory sectors, and
// ../../EV takes the last slot of the last one, 179, so a listing has to read the whole track to
// find it.
Bytes AwkwardJv1() {
  Disk disk = Jv1Disk();
  PutEntry(disk, 172, 0, Entry("DUP", "TXT", 1, {0x07, 0x00, 0xFF}));
  PutEntry(disk, 172, 3, Entry("BAD", "DAT", 1, {0x5A, 0x00, 0xFF}));
  PutEntry(disk, 174, 1, Entry("DUP", "TXT", 2, {0x08, 0x00, 0xFF}));
  PutEntry(disk, 179, 7, Entry("../../EV", "IL", 1, {0x09, 0x00, 0xFF}));
  return ToJv1(disk);
}

Bytes SizesJv1() {
  Disk disk = Jv1Disk();
  auto entry = [](const std::string& name, int records, std::uint8_t endOfFile, int track, std::uint8_t status) {
    DirEntry e = Entry(name, "DAT", records, {static_cast<std::uint8_t>(track), 0x00, 0xFF});
    e.endOfFile = endOfFile;
    e.status = status;
    return e;
  };
  // A nonzero end-of-file byte counts the bytes used in the last record: PART has 2 * 256 + 100 =
  // 612. CUT claims 7 * 256 + 10 = 1802 bytes, but its single granule holds 1280. Status 0x5D is
  // the 0x10 of the other entries plus 0x40, 0x08 and protection 5.
  PutEntry(disk, 172, 0, entry("FULL", 3, 0, 5, 0x10));
  PutEntry(disk, 172, 1, entry("PART", 3, 100, 7, 0x5D));
  PutEntry(disk, 172, 2, entry("NONE", 0, 50, 6, 0x10));
  PutEntry(disk, 173, 0, entry("CUT", 8, 10, 25, 0x10));
  return ToJv1(disk);
}

Bytes KindsJv1() {
  Disk disk = Jv1Disk();
  // Rounds the data up to whole sectors, pads with zeros and stores it from the start of the
  // track. 307 bytes become (307 + 255) / 256 = 2 records, and the end-of-file byte 51 restores
  // the true length. The extent is one granule, so data must not exceed 5 sectors. Empty data gets
  // just the 0xFF terminator.
  auto place = [&disk](int slot, const std::string& name, const std::string& ext, Bytes data, std::uint8_t endOfFile,
                       int track) {
    const int records = static_cast<int>((data.size() + 255) / 256);
    data.resize(static_cast<std::size_t>(records) * 256, 0);
    for (int r = 0; r < records; ++r)
      disk.Data(track * 10 + r).assign(data.begin() + r * 256, data.begin() + (r + 1) * 256);
    DirEntry e = Entry(name, ext, records, records ? Bytes{static_cast<std::uint8_t>(track), 0x00, 0xFF} : Bytes{0xFF});
    e.endOfFile = endOfFile;
    PutEntry(disk, 172, slot, e);
  };
  // The first resize drops the rest of the program and the second fills the sector, so place() has
  // no zeros to add.
  Bytes cut = SampleProgram();
  cut.resize(26);
  cut.resize(256, '!');
  place(0, "PROG", "BAS", SampleProgram(), 0, 5);
  place(1, "PROG", "CMD", SampleModule(), 0, 6);
  place(2, "NOTES", "TXT", SampleText(), 0, 7);
  place(3, "DUMP", "BIN", SampleBinary(), 51, 8);
  place(4, "EMPTY", "", {}, 0, 0);
  place(5, "CUT", "BAS", cut, 0, 9);
  return ToJv1(disk);
}

Bytes StructureKindsJv1() {
  Disk disk = Jv1Disk();
  // Replaces a whole sector; shorter data is padded with zeros, which also wipes the pattern.
  auto fill = [&disk](int L, const Bytes& data) {
    Bytes sector = data;
    sector.resize(256, 0);
    disk.Data(L) = sector;
  };
  Bytes allocation(256, 0xFF);
  for (int t = 2; t < 40; ++t) allocation[static_cast<std::size_t>(t)] = 0xFC;
  const std::string name = "DATADISK01/02/87";
  // The 16 characters fill 0xD0 to 0xDF, ending just before the 0x0D at 0xE0.
  std::copy(name.begin(), name.end(), allocation.begin() + 0xD0);
  allocation[0xE0] = 0x0D;
  std::fill(allocation.begin() + 0xE1, allocation.end(), 0);
  fill(50, allocation);
  Bytes hashes(256, 0);
  hashes[0] = 0xA2, hashes[1] = 0xC4, hashes[32] = 0x51;
  fill(51, hashes);
  for (int L = 52; L < 56; ++L) fill(L, {});
  // This entry goes into sector 52, inside DIR/SYS's own data, not into the disk's real directory
  // at 172. It is content for the kind check and is not listed.
  PutEntry(disk, 50 + 2, 0, Entry("BOOT", "SYS", 1, {0x00, 0x00, 0xFF}));
  PutEntry(disk, 172, 0, Entry("DIR", "SYS", 6, {0x05, 0x01, 0xFF}));
  fill(60, TokenisedProgram({{20, {0xB2}}, {10, {0x80}}}));
  PutEntry(disk, 172, 1, Entry("DOWN", "BAS", 1, {0x06, 0x00, 0xFF}));
  // Three sectors of module are followed by seven of 0xE5. With 0 records in the entry, the file's
  // end has to come from the module's structure. The slices need at least 768 bytes of module.
  const Bytes module = SampleModule();
  for (int r = 0; r < 10; ++r)
    fill(70 + r, r < 3 ? Bytes(module.begin() + r * 256, module.begin() + (r + 1) * 256) : Bytes(256, 0xE5));
  PutEntry(disk, 172, 2, Entry("LOAD", "CMD", 0, {0x07, 0x01, 0xFF}));
  auto text = [](const char* t) { return Bytes(t, t + std::char_traits<char>::length(t)); };
  fill(80, text("ONCE UPON A TIME\x8D"));
  fill(81, text("THERE WAS A DISK.\r"));
  fill(82, text("THE END\x8D\x1A"));
  PutEntry(disk, 172, 3, Entry("STORY", "TXT", 3, {0x08, 0x00, 0xFF}));
  return ToJv1(disk);
}

// The differing record counts show which entry a written copy came from. The lower-case name
// collides with the others where the file system ignores case.
Bytes CollisionJv1() {
  Disk disk = Jv1Disk();
  PutEntry(disk, 172, 0, Entry("DUP", "TXT", 1, {0x07, 0x00, 0xFF}));
  PutEntry(disk, 172, 1, Entry("DUP", "TXT", 2, {0x08, 0x00, 0xFF}));
  PutEntry(disk, 172, 2, Entry("dup", "txt", 3, {0x09, 0x00, 0xFF}));
  return ToJv1(disk);
}

Bytes BadTrackDmk() {
  // That is offset 6549. Nothing else in the ID is changed to match.
  Bytes bytes = ToDmk(PatternedDisk(DiskShape{}));
  // Header, track 0's record, then the first ID of track 1 at 128 + 4: its track byte.
  bytes.at(16 + 6400 + 128 + 4 + 1) = 254;
  return bytes;
}

Bytes SharedDataJv3(int entries) {
  if (entries < 0 || entries > 128) throw std::invalid_argument("sixteen directory sectors hold 128 entries");
  Disk disk = PatternedDisk(DiskShape{.tracks = 24, .sectorsPerSide = 18, .doubleDensity = true});
  for (int i = 0; i < entries; ++i) {
    // Zero padding keeps list order equal to number order. Numbers stop at 127, so the subtraction
    // of the length from 3 cannot wrap.
    std::string number = std::to_string(i);
    std::string name = "SHARE" + std::string(3 - number.size(), '0') + number;
    // 0x1F means 32 granules, at 6 sectors 192 per extent, so two extents give the 384 records.
    PutEntry(disk, 17 * 18 + 2 + i / 8, i % 8, Entry(name, "DAT", 384, {0x01, 0x1F, 0x0B, 0x1F, 0xFF}));
  }
  return ToJv3(disk);
}

Bytes Latin1Jv3() { return NamedJv3(kLatin1Name, kLatin1Ext); }

Bytes NamedJv3(const std::string& name, const std::string& ext) {
  Disk disk = PatternedDisk(DiskShape{});
  PutEntry(disk, 172, 0, Entry(name, ext, 2, {0x05, 0x00, 0xFF}));
  return ToJv3(disk);
}

Bytes PartialJv3() {
  Disk disk = PatternedDisk(DiskShape{});
  PutEntry(disk, 172, 0, Entry("ONE", "DAT", 1, {0x05, 0x00, 0xFF}));
  PutEntry(disk, 173, 4, Entry("TWO", "DAT", 1, {0x06, 0x00, 0xFF}));
  PutEntry(disk, 175, 0, Entry("THREE", "DAT", 1, {0x07, 0x00, 0xFF}));
  // The mark moves from sector 4 of the directory track to a sector of
  // track 18, so the directory range still spans ten sectors.
  disk.Logical(174).dirMark = false;
  disk.Logical(185).dirMark = true;
  return ToJv3(disk);
}

Bytes NoThirdSectorJv3() {
  Disk disk = PatternedDisk(DiskShape{});
  // Sectors are numbered from 0, so number 2 is the third. The survivors are copied into a new
  // list, which then replaces the old one.
  std::vector<RecordedSector> kept;
  for (auto& s : disk.sectors)
    if (s.track != 0 || s.number != 2) kept.push_back(s);
  disk.sectors = kept;
  return ToJv3(disk);
}

Bytes NewdosDmk() {
  DiskShape shape;
  shape.sides = 2;
  shape.sectorsPerSide = 18;
  shape.doubleDensity = true;
  Disk disk = PatternedDisk(shape);
  // PatternedDisk has cleared 0xA5 from byte 239 throughout, so this sector is the one that
  // carries the marker.
  Bytes& third = disk.Data(2);
  third[239] = 0xA5;
  third[5] = 2;  // allocation units of 10 sectors
  const int dir = 17 * 36;
  PutEntry(disk, dir + 2, 0, Entry("SYS", "CMD", 4, {0x03, 0x00, 0xFF}));
  PutEntry(disk, dir + 3, 6, Entry("NOTES", "TXT", 7, {0x04, 0x21, 0xFF}));
  return ToDmk(disk);
}

Bytes ManyFilesDmk(int files) {
  if (files < 0 || files > 128) throw std::invalid_argument("a directory of 16 sectors holds 128 entries");
  DiskShape shape;
  shape.tracks = 80;
  shape.sides = 2;
  shape.sectorsPerSide = 18;
  shape.doubleDensity = true;
  Disk disk = PatternedDisk(shape);
  const int dir = 17 * 36;
  for (int i = 0; i < files; ++i) {
    // Half a cylinder (3 granules of 6 sectors) per file, skipping track 0
    // and the directory track.
    int track = 1 + i / 2;
    // Files 32 and 33 would land on track 17, so they and later ones move up one: file 127 ends on
    // track 65 of 80. Odd files start at granule 3, giving the extent byte 3 << 5 | 2 = 0x62.
    if (track >= 17) ++track;
    int granule = (i % 2) * 3;
    std::string name = "FILE" + std::to_string(i);
    PutEntry(disk, dir + 2 + i / 8, i % 8,
             Entry(name, "DAT", 18, {static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(granule << 5 | 2), 0xFF}));
  }
  return ToDmk(disk);
}

Bytes ManyEntriesJv3(int entries, bool failing, bool distinct) {
  Disk disk = StandardDisk(DiskShape{.tracks = 79, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  for (RecordedSector& sector : disk.sectors) sector.dirMark = true;
  // 79 * 2 * 18 = 2844 sectors, less the first two, at 8 slots each, give 22,736.
  const int slots = (static_cast<int>(disk.sectors.size()) - 2) * 8;
  if (entries < 0 || entries > slots) throw std::invalid_argument("more entries than the directory holds");
  DirEntry entry = failing ? Entry("F", "DAT", 1, {90, 0x00, 0xFF}) : Entry("F", "DAT", 0, {0xFF});
  for (int i = 0; i < entries; ++i) {
    if (distinct) entry.name = "F" + std::to_string(i);
    PutEntry(disk, 2 + i / 8, i % 8, entry);
  }
  return ToJv3(disk);
}

Bytes ManyDataEntriesJv3(int entries) {
  Disk disk = StandardDisk(DiskShape{.tracks = 79, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  for (RecordedSector& sector : disk.sectors) sector.dirMark = true;
  const int slots = (static_cast<int>(disk.sectors.size()) - 2) * 8;
  if (entries < 0 || entries > slots) throw std::invalid_argument("more entries than the directory holds");
  for (int i = 0; i < entries; ++i) {
    // 78 tracks times 6 granules give 468 different extents; entry 468 reuses that of entry 0. The
    // audit test's count of 468 shared files rests on this.
    const auto track = static_cast<std::uint8_t>(1 + i % 78);
    const auto granule = static_cast<std::uint8_t>((i / 78 % 6) << 5);
    PutEntry(disk, 2 + i / 8, i % 8, Entry("F" + std::to_string(i), "DAT", 1, {track, granule, 0xFF}));
  }
  return ToJv3(disk);
}

}  // namespace vorlip::testing
