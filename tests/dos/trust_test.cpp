// What the listing can be trusted with: what each listed record is (a
// file, an extension record, a record not in use, an implausible record),
// and which sectors are not sound (a DMK CRC that disagrees, the JV3 error
// flag, a sector missing or past the image's end), on disks built with
// damage planted where the test says.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dos/entry_class.h"
#include "image/image.h"
#include "support/command_fixture.h"
#include "testkit/imd_builder.h"
#include "testkit/layout48_disk.h"
#include "testkit/other_tools_dmk.h"
#include "testkit/sample_disks.h"

namespace vorlip::testing {
namespace {

// Checks the CRC routine against known values and the builders' own, then plants records and
// faults on built disks and asks the reader what it sees. An image goes through OpenImage, which
// fills the fixture's s; CheckListedEntry then judges one record by its sector and slot,
// DamagedSectors the whole disk, and Copy what is saved. Tests that open several images in a loop
// move a fresh State into s first, so that no listing inherits from the one before.
TEST(Crc16Test, GivesTheKnownValues) {
  const std::string digits = "123456789";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(digits.data());
  EXPECT_EQ(Crc16(0xFFFF, bytes, 9), 0x29B1);
  const std::uint8_t sync[3] = {0xA1, 0xA1, 0xA1};
  // The register after the three sync bytes that come before a double-density field, which makes
  // it the starting value for the CRC of such a field.
  EXPECT_EQ(Crc16(0xFFFF, sync, 3), 0xCDB4);
  // Every second byte, and the eight-at-once path against the builders'
  // bit-by-bit CRC over a whole data field.
  const std::string doubled = "112233445566778899";
  // The last argument is the step between bytes, and 9 is the number of bytes taken, not the span:
  // every second character of the string spells 123456789 again, so the CRC is the same.
  EXPECT_EQ(Crc16(0xFFFF, reinterpret_cast<const std::uint8_t*>(doubled.data()), 9, 2), 0x29B1);
  Bytes field = SectorPattern(77);
  field.insert(field.begin(), 0xFB);
  // FieldCrc with true counts the sync bytes in, so the run here starts from their register; with
  // false it starts from 0xFFFF. The 0xFB in front is the data mark, which the CRC covers too.
  EXPECT_EQ(Crc16(Crc16(0xFFFF, sync, 3), field.data(), static_cast<long long>(field.size())), FieldCrc(true, field));
  EXPECT_EQ(Crc16(0xFFFF, field.data(), 250), FieldCrc(false, Bytes(field.begin(), field.begin() + 250)));
  Bytes longer = Patterns(0, 3);
  for (std::size_t n : {255u, 256u, 257u, 511u, 512u, 700u, 1024u})
    EXPECT_EQ(Crc16(0xFFFF, longer.data(), static_cast<long long>(n)), FieldCrc(false, Bytes(longer.begin(), longer.begin() + static_cast<long>(n))))
        << n;
}

// Every length from none to several blocks, and every split of a run into
// two (the second part from the register the first left), against the
// builders' bit-by-bit CRC.
TEST(Crc16Test, AgreesWithTheBitByBitCrcAtEveryLength) {
  Bytes bytes = Patterns(3, 6);
  std::uint32_t x = 99;
  // A generator with a fixed seed, so a failure comes back at the same length. The top byte is
  // taken because the low bits of such a generator repeat after few steps.
  for (std::size_t i = 0; i < 700; ++i) bytes[i] = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  for (long long n = 0; n <= 700; ++n) {
    const std::uint16_t whole = Crc16(0xFFFF, bytes.data(), n);
    ASSERT_EQ(whole, FieldCrc(false, Bytes(bytes.begin(), bytes.begin() + n))) << n;
    for (long long k : {1LL, 15LL, 64LL, 100LL}) {
      if (k < n) {
        ASSERT_EQ(Crc16(Crc16(0xFFFF, bytes.data(), k), bytes.data() + k, n - k), whole) << n << " " << k;
      }
    }
  }
}

using TrustTest = CommandTest;

// The class of every listed record by its directory place.
std::map<std::pair<int, int>, EntryClass> Classes(State& s) {
  std::map<std::pair<int, int>, EntryClass> classes;
  for (int i = 0; i < s.List1.ListCount(); ++i) {
    // A row's sector comes from List1 and its slot in that sector from List2; the two together
    // name the record, whatever its text.
    const int sector = s.List1.ItemData(i), slot = s.List2.ItemData(i);
    classes[{sector, slot}] = CheckListedEntry(s, sector, slot).kind;
  }
  return classes;
}

TEST_F(TrustTest, EachRecordSaysWhatItIs) {
  struct Case {
    const char* what;
    DirEntry entry;
    EntryClass expected;
  };
  const Bytes one = Extents({Pair(20, 0, 1)});
  // The status byte decides first. With 0x80 set the record is an extension whatever else it
  // holds, as 0xFF shows; otherwise 0x10 clear means not in use, as in 0x4F (0100 1111), and 0x10
  // set means in use, as in 0x5D (0101 1101). A record in use must then be plausible in its name,
  // its extents and its record count to be a file.
  const std::vector<Case> cases = {
      {"in use", {.status = 0x10, .name = "FILE", .ext = "DAT", .records = 5, .extentBytes = one}, EntryClass::File},
      {"system, invisible, protected", {.status = 0x5D, .name = "SYS", .ext = "SYS", .records = 5, .extentBytes = one},
       EntryClass::File},
      {"a name holding a blank", {.status = 0x10, .name = "A B", .ext = "", .records = 1, .extentBytes = one},
       EntryClass::File},
      {"linked to an extension", {.status = 0x10, .name = "LONG", .ext = "TXT", .records = 7,
                                  .extentBytes = ExtentsThenLink({Pair(21, 0, 1)}, 1, 0)}, EntryClass::File},
      {"no extents, no records", {.status = 0x10, .name = "EMPTY", .ext = "", .records = 0}, EntryClass::File},
      {"freed extension, zero name", {.status = 0x80, .name = std::string(8, '\0'), .ext = std::string(3, '\0')},
       EntryClass::Extension},
      {"extension 0xC1", {.status = 0xC1, .name = "X", .ext = ""}, EntryClass::Extension},
      {"extension 0xA2", {.status = 0xA2, .name = "X", .ext = ""}, EntryClass::Extension},
      {"status 0xFF", {.status = 0xFF, .name = "\xFF\xFF", .ext = ""}, EntryClass::Extension},
      {"not in use 0x20", {.status = 0x20, .name = "OLD", .ext = "DAT", .records = 5, .extentBytes = one},
       EntryClass::Free},
      {"not in use 0x4F", {.status = 0x4F, .name = "OLD", .ext = "CMD"}, EntryClass::Free},
      {"zero name", {.status = 0x10, .name = std::string(8, '\0'), .ext = "DAT", .records = 1, .extentBytes = one},
       EntryClass::Implausible},
      {"control byte", {.status = 0x10, .name = "AB\x01", .ext = "DAT", .records = 1, .extentBytes = one},
       EntryClass::Implausible},
      {"byte above 127", {.status = 0x10, .name = "\xC4" "B", .ext = "DAT", .records = 1, .extentBytes = one},
       EntryClass::Implausible},
      {"blank name", {.status = 0x10, .name = "", .ext = "DAT", .records = 1, .extentBytes = one},
       EntryClass::Implausible},
      {"extension byte 0x7F", {.status = 0x10, .name = "DEL", .ext = "\x7F", .records = 1, .extentBytes = one},
       EntryClass::Implausible},
      {"extent on a track the disk has not", {.status = 0x10, .name = "FAR", .ext = "", .records = 5,
                                              .extentBytes = Extents({Pair(60, 0, 1)})}, EntryClass::Implausible},
      {"extent past the last sector", {.status = 0x10, .name = "RUN", .ext = "", .records = 40,
                                       .extentBytes = Extents({Pair(39, 0, 8)})}, EntryClass::Implausible},
      {"more records than the disk", {.status = 0x10, .name = "HUGE", .ext = "", .records = 3000, .extentBytes = one},
       EntryClass::Implausible},
  };
  // The bounds of the last three cases come from this disk: 40 tracks of 10 sectors, 400 in all,
  // and 5 sectors a granule. Track 60 is not there, 8 granules from track 39 run from sector 390
  // to 429, and 3000 records are more than 400.
  DosDisk d = DosDisk::Jv1();
  d.Extension(1, 0, Extents({Pair(22, 0, 1)}));
  // Eight records go to a sector, from sector 2 on, past the extension in sector 1: case 9 lands
  // in sector 3, slot 1.
  for (std::size_t k = 0; k < cases.size(); ++k) d.Entry(2 + static_cast<int>(k) / 8, static_cast<int>(k) % 8, cases[k].entry);
  ASSERT_EQ(OpenImage(d.Image(Layout::JV1)).outcome, OpenOutcome::Listed);
  const auto classes = Classes(s);
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const auto place = std::make_pair(d.EntrySector(2 + static_cast<int>(k) / 8), static_cast<int>(k) % 8);
    ASSERT_TRUE(classes.count(place)) << cases[k].what;
    EXPECT_EQ(EntryClassName(classes.at(place)), std::string(EntryClassName(cases[k].expected))) << cases[k].what;
  }
  // The walk leaves the record as it found it.
  const int16 spg = s.spg;
  CheckListedEntry(s, d.EntrySector(2), 0);
  EXPECT_EQ(s.spg, spg);
}

TEST_F(TrustTest, FortyEightByteEntriesAreFilesOrImplausible) {
  ASSERT_EQ(OpenImage(SampleLayout48Disk().Dmk()).outcome, OpenOutcome::Listed);
  for (const auto& [place, kind] : Classes(s)) EXPECT_EQ(kind, EntryClass::File) << place.first << "/" << place.second;
  const std::uint8_t name[11] = {'O', 'K', ' ', ' ', ' ', ' ', ' ', ' ', 'D', 'A', 'T'};
  const std::uint8_t binary[11] = {0x88, 'K', ' ', ' ', ' ', ' ', ' ', ' ', 'D', 'A', 'T'};
  // Status 0x90 has the bit that marks an extension in the usual layout. The last argument says
  // that the entry is of the 48-byte kind, where that bit does not make it one.
  EXPECT_EQ(ClassByBytes(0x90, name, true), EntryClass::File);
  EXPECT_EQ(ClassByBytes(0x10, binary, true), EntryClass::Implausible);
  EXPECT_EQ(ClassByBytes(0x90, name, false), EntryClass::Extension);
}

struct Planted {
  std::string what;
  Bytes image;
  std::vector<DamagedSector> damaged;
};

// Damage is planted by logical sector number, counted from 0 through the sides and tracks. The
// file entry gives the listing one file, without which further readings of the image would be
// tried. The plants are plain function pointers, so lambdas passed in cannot capture.
Disk Marked(DosDisk d, const std::vector<std::pair<int, void (*)(RecordedSector&)>>& damage) {
  d.Entry(0, 0, {.name = "FILE", .ext = "DAT", .records = 10, .extentBytes = Extents({Pair(5, 0, 2)})});
  for (const auto& [L, plant] : damage) plant(d.disk().Logical(L));
  return d.disk();
}

std::vector<Planted> PlantedDisks() {
  std::vector<Planted> cases;
  auto badData = [](RecordedSector& s) { s.badDataCrc = true; };
  auto badId = [](RecordedSector& s) { s.badIdCrc = true; };
  auto flag = [](RecordedSector& s) { s.jv3CrcErrorFlag = true; };
  const DiskShape dd18 = {.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true};
  // From logical number to place, with 18 sectors a track: 100 = 5 * 18 + 10 is track 5, sector
  // 10, and 200 = 11 * 18 + 2 is track 11, sector 2.
  cases.push_back({"double-density DMK, a data CRC and an ID CRC",
                   ToDmk(Marked(DosDisk(dd18), {{100, badData}, {200, badId}})),
                   {{5, 0, 10, Soundness::Crc}, {11, 0, 2, Soundness::Crc}}});
  cases.push_back({"single-density DMK, a data CRC",
                   ToDmk(Marked(DosDisk({.tracks = 40, .sectorsPerSide = 10}), {{55, badData}}), {.trackLength = 3264}),
                   {{5, 0, 5, Soundness::Crc}}});
  cases.push_back({"DMK of another tool, single density stored doubled, a data CRC and an ID CRC",
                   ToOtherToolsDmk(Marked(DosDisk({.tracks = 40, .sectorsPerSide = 10}), {{51, badData}, {52, badId}}),
                                   {.trackLength = 6400}),
                   {{5, 0, 1, Soundness::Crc}, {5, 0, 2, Soundness::Crc}}});
  // Both sides of a cylinder come before the next one, so sector 30 is 18 + 12: cylinder 0, side
  // 1, sector 12.
  cases.push_back({"two-sided JV3, the error flag",
                   ToJv3(Marked(DosDisk({.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true}),
                                {{30, flag}})),
                   {{0, 1, 12, Soundness::Flagged}}});
  // 40 and 41 are 2 * 18 + 4 and 2 * 18 + 5. An error mark with data present is Flagged, a record
  // without data is Missing.
  cases.push_back({"IMD, a data record with an error and one without data",
                   ToImd(ImdFromDisk(Marked(DosDisk(dd18), {}), {.dataErrors = {40}, .noData = {41}})),
                   {{2, 0, 4, Soundness::Flagged}, {2, 0, 5, Soundness::Missing}}});
  Bytes cut = DosDisk::Jv1().Image(Layout::JV1);
  cut.resize(397 * 256 + 100);  // sector 397 in part, 398 and 399 not at all
  // 397 is track 39, sector 7. Its first 100 bytes are there, but a sector held in part counts as
  // missing like the two after it.
  cases.push_back({"JV1 cut short", cut,
                   {{39, 0, 7, Soundness::Missing}, {39, 0, 8, Soundness::Missing}, {39, 0, 9, Soundness::Missing}}});
  return cases;
}

TEST_F(TrustTest, FindsThePlantedDamageAndNothingElse) {
  for (const Planted& p : PlantedDisks()) {
    State fresh;
    s = std::move(fresh);
    const OpenResult r = OpenImage(p.image);
    ASSERT_EQ(r.outcome, OpenOutcome::Listed) << p.what;
    EXPECT_EQ(DamagedSectors(s), p.damaged) << p.what;
  }
}

TEST_F(TrustTest, BuiltDisksAreSound) {
  std::vector<std::pair<std::string, Bytes>> disks = {{"largest JV1", samples::LargestJv1()},
                                                      {"largest JV3", samples::LargestJv3()},
                                                      {"largest DMK", samples::LargestDmk()},
                                                      {"48-byte entries", SampleLayout48Disk().Dmk()}};
  for (OtherToolsDisk& kind : OtherToolsDisks()) disks.emplace_back(kind.name, std::move(kind.image));
  for (const auto& [name, image] : disks) {
    State fresh;
    s = std::move(fresh);
    OpenImage(image);
    ASSERT_NE(s.List1.ListCount(), 0) << name;
    EXPECT_EQ(DamagedSectors(s), std::vector<DamagedSector>{}) << name;
  }
}

TEST_F(TrustTest, DamagedSectorsAreCopiedAsReadAndCounted) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  d.Entry(0, 0, {.name = "HURT", .ext = "DAT", .records = 12, .extentBytes = Extents({Pair(5, 0, 2)})});
  d.Entry(0, 1, {.name = "WHOLE", .ext = "DAT", .records = 6, .extentBytes = Extents({Pair(6, 0, 1)})});
  // HURT has 2 granules of 6 sectors from track 5, logical sectors 90 to 101, so both planted
  // sectors are its own. WHOLE starts at 108 and must show no damage.
  d.disk().Logical(92).badDataCrc = true;
  d.disk().Logical(95).badIdCrc = true;
  ASSERT_EQ(OpenImage(d.Image(Layout::DMK)).outcome, OpenOutcome::Listed);

  const EntryCheck hurt = CheckListedEntry(s, d.EntrySector(0), 0);
  EXPECT_EQ(hurt.kind, EntryClass::File);
  EXPECT_EQ(hurt.sectors, 12);
  EXPECT_EQ(hurt.damaged, 2);
  EXPECT_EQ(CheckListedEntry(s, d.EntrySector(0), 1).damaged, 0);

  const CopyResult copied = Copy("HURT     DAT");
  EXPECT_EQ(copied.outcome, CopyOutcome::Saved);
  EXPECT_EQ(copied.damaged, 2);
  // The CRCs are wrong, not the data, so the saved bytes are the patterns of all 12 sectors.
  EXPECT_EQ(Saved("HURT.DAT"), Patterns(90, 101));
  EXPECT_EQ(Copy("WHOLE    DAT").damaged, 0);
}

// A file whose sectors lie past the end of a cut image: the listing counts
// them missing; the copy fails as it always did, writing nothing.
TEST_F(TrustTest, SectorsPastTheEndAreMissingAndNotCopied) {
  DosDisk d = DosDisk::Jv1();
  d.Entry(0, 0, {.name = "TAIL", .ext = "", .records = 10, .extentBytes = Extents({Pair(38, 0, 2)})});
  Bytes cut = d.Image(Layout::JV1);
  // TAIL takes 2 granules of 5 sectors from track 38, sectors 380 to 389. The cut keeps those up
  // to 384, so 385 to 389, five of them, are missing.
  cut.resize(385 * 256);
  ASSERT_EQ(OpenImage(cut).outcome, OpenOutcome::Listed);
  const EntryCheck tail = CheckListedEntry(s, d.EntrySector(0), 0);
  EXPECT_EQ(tail.kind, EntryClass::File);
  EXPECT_EQ(tail.damaged, 5);
  EXPECT_EQ(Copy("TAIL        ").outcome, CopyOutcome::ReadFailed);
}

// 40 tracks of 18 double-density sectors on one side, every data mark 33
// bytes after its ID: outside the window of the standard reading (41 to
// 46), inside that of the reading of other tools' files.  The directory on
// track 17 holds one entry named `name`.  Data byte 10 of sectors 3 to 6 of
// track 0 is 0xFA, which the standard reading takes for a directory mark:
// it lists one record of sector 5, whose name bytes are 0x01.
Bytes MarksOutsideTheWindow(const std::string& name) {
  Disk disk = StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true, .dirTrack = 17});
  for (RecordedSector& s : disk.sectors) s.data = Bytes(256, 0);
  PutEntry(disk, 17 * 18 + 2, 0, {.name = name, .ext = "BAS", .records = 18, .extentBytes = Extents({Pair(20, 1, 3)})});
  // The true mark is 33 bytes after the ID, so data byte 0 is at 34 and byte 10 at 44, inside the
  // window of 41 to 46.
  for (int L = 3; L <= 6; ++L) disk.Data(L)[10] = 0xFA;
  Bytes& junk = disk.Data(5);
  // Read from the false mark at byte 10, the record starts at byte 11 with an in-use status, and
  // its name and extension take the 11 bytes from its offset 5 on, 16 to 26.
  junk[11] = 0x10;
  for (int i = 16; i < 27; ++i) junk[static_cast<std::size_t>(i)] = 0x01;
  return ToOtherToolsDmk(disk, {.trackLength = 6400, .doubleDensityMarkDistance = 33});
}

// The readings beyond the standard one engage where it lists no file, and
// are taken only where they list one.
TEST_F(TrustTest, AReadingIsTakenOnlyWhenItListsAFile) {
  const OpenResult second = OpenImage(MarksOutsideTheWindow("ALPHA"));
  EXPECT_EQ(second.reading, kOtherToolsDmkReading);
  EXPECT_EQ(second.outcome, OpenOutcome::Listed);
  EXPECT_FALSE(second.noDirectory);
  EXPECT_EQ(ListTexts(s.List1), std::vector<std::string>{"ALPHA    BAS"});

  State fresh;
  s = std::move(fresh);
  // Control bytes in the name make the entry implausible, so the second reading finds no file
  // either and the standard one stands, with its one junk record and noDirectory set.
  const OpenResult standing = OpenImage(MarksOutsideTheWindow("\x02\x03"));
  EXPECT_EQ(standing.reading, kStandardReading);
  EXPECT_EQ(standing.outcome, OpenOutcome::Listed);
  EXPECT_TRUE(standing.noDirectory);
  ASSERT_EQ(s.List1.ListCount(), 1);
  EXPECT_EQ(s.List1.Text(0), std::string(8, '\x01') + " " + std::string(3, '\x01'));
}

// No file among the listed records is no directory of a known layout; a
// formatted disk holding only the DOS's own files has one.
TEST_F(TrustTest, NoDirectoryIsToldFromAnEmptyOne) {
  struct Case {
    const char* what;
    Bytes image;
    bool noDirectory;
  };
  const DiskShape shape = {.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true};
  DosDisk formatted(shape);
  // 0x5E has 0x10 set and 0x80 clear, so both records are in use and count as files, which is
  // enough for a directory.
  formatted.Entry(0, 0, {.status = 0x5E, .name = "BOOT", .ext = "SYS", .records = 5, .extentBytes = Extents({Pair(0, 0, 1)})});
  formatted.Entry(0, 1, {.status = 0x5E, .name = "DIR", .ext = "SYS", .records = 18, .extentBytes = Extents({Pair(17, 0, 3)})});
  // One extension and one record not in use: there are rows to list, but none of them is a file.
  DosDisk stale(shape);
  stale.Entry(0, 0, {.status = 0x80, .name = "", .ext = ""});
  stale.Entry(0, 1, {.status = 0x20, .name = "GONE", .ext = "DAT"});
  const std::vector<Case> cases = {
      {"formatted, the DOS's own files", formatted.Image(Layout::JV3), false},
      {"nothing in the directory", DosDisk(shape).Image(Layout::JV3), true},
      {"records that are not files", stale.Image(Layout::DMK), true},
      {"no directory marks at all", DosDisk({.tracks = 40, .sectorsPerSide = 18, .doubleDensity = true, .dirSectors = 0})
                                        .Image(Layout::JV3), true},
  };
  for (const Case& c : cases) {
    State fresh;
    s = std::move(fresh);
    const OpenResult r = OpenImage(c.image);
    EXPECT_EQ(r.outcome, OpenOutcome::Listed) << c.what;
    EXPECT_EQ(r.noDirectory, c.noDirectory) << c.what;
  }
}

}  // namespace
}  // namespace vorlip::testing
