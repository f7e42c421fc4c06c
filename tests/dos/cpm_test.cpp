// CP/M disks built in code, read through every container: the sectors of
// any size, the parameter set recognised, the files of every user and
// their bytes, and both sides of the recognition's guard.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "dos/cpm/cpm.h"
#include "dos/cpm/cpm_reading.h"
#include "dos/entry_class.h"
#include "image/sector_map.h"
#include "support/command_fixture.h"
#include "testkit/cpm_disk.h"
#include "testkit/hfe_builder.h"

namespace vorlip::testing {
namespace {

// Builds CP/M disks from recipes, wraps their sectors in a container and checks what the reader
// makes of them. Lay, Loaded and MapOf take a recipe to image bytes, to a bare State and to a
// SectorMap, which is then compared sector by sector. The fixture tests go through OpenImage
// instead, which fills the shared s and w; where a loop opens several images, s is replaced first.
// The CpmRecognition tests hand a sector map to the recognition directly and look at the
// parameters it settles on.
enum class Box { Dump, Jv3, Dmk, Imd };
const char* BoxName(Box b) {
  switch (b) {
    case Box::Dump: return "RAW";
    case Box::Jv3: return "JV3";
    case Box::Dmk: return "DMK";
    case Box::Imd: return "IMD";
  }
  return "";
}

void PrintTo(Box b, std::ostream* os) { *os << BoxName(b); }

// The dump is built with the second argument of BuildCpmSectors set, the other containers without
// it. A test that compares sectors has to build its expected list with the same flag.
Bytes Lay(const CpmDiskRecipe& recipe, Box box) {
  switch (box) {
    case Box::Dump: return CpmToDump(BuildCpmSectors(recipe, true));
    case Box::Jv3: return CpmToJv3(BuildCpmSectors(recipe));
    case Box::Dmk: return CpmToDmk(BuildCpmSectors(recipe));
    case Box::Imd: return CpmToImd(BuildCpmSectors(recipe));
  }
  return {};
}

// Does the loading by hand where a test needs no fixture. The buffer is one byte longer than the
// image while fileend keeps the true size, so even an empty image gets a buffer.
State Loaded(const Bytes& image) {
  State s;
  s.fileend = static_cast<int32>(image.size());
  s.diskbuf.Replace(image.size() + 1);
  std::copy(image.begin(), image.end(), s.diskbuf.bytes().begin());
  return s;
}

// A dump is bare data, so its geometry has to come from the recipe's parameters, with a first
// sector number for each side. The other containers are mapped from the State alone.
std::optional<SectorMap> MapOf(const State& s, Box box, const CpmParameters& p) {
  switch (box) {
    case Box::Dump: {
      const DumpShape shape{p.cylinders, p.sides, p.sectorsPerTrack, p.sectorSize, p.firstId, p.firstIdSide1};
      return DumpSectorMap(s, shape);
    }
    case Box::Jv3: return Jv3SectorMap(s);
    case Box::Dmk: return DmkSectorMap(s);
    case Box::Imd: return ImdSectorMap(s);
  }
  return std::nullopt;
}

class CpmDisks : public CommandTest, public ::testing::WithParamInterface<std::tuple<SampleCpmDisk, Box>> {};

TEST_P(CpmDisks, EverySectorIsAnsweredWithItsBytesSizeAndDensity) {
  const auto& [sample, box] = GetParam();
  const bool forDump = box == Box::Dump;
  const std::vector<CpmSector> sectors = BuildCpmSectors(sample.recipe, forDump);
  const State loaded = Loaded(Lay(sample.recipe, box));
  const std::optional<SectorMap> map = MapOf(loaded, box, sample.recipe.p);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->Container(), BoxName(box));
  for (const CpmSector& built : sectors) {
    const PhysicalSector* found = map->Find(built.cylinder, built.head, built.id);
    ASSERT_NE(found, nullptr) << built.cylinder << "/" << built.head << "/" << built.id;
    // This has to stop the test: the comparison below reads as many bytes from the map as were
    // built, and would run past a shorter sector.
    ASSERT_EQ(found->size, static_cast<int>(built.data.size()));
    EXPECT_EQ(found->soundness, Soundness::Sound);
    // A DumpShape has no field for density, so a dump offers nothing to hold the recipe's density
    // against.
    if (!forDump) {
      EXPECT_EQ(found->doubleDensity, built.doubleDensity);
    }
    EXPECT_TRUE(std::equal(built.data.begin(), built.data.end(), map->Data(*found)));
  }
  EXPECT_EQ(map->Find(0, 0, 200), nullptr);
}

TEST_P(CpmDisks, AreListedWithTheirUsersAndCopiedByRecords) {
  const auto& [sample, box] = GetParam();
  const OpenResult r = OpenImage(Lay(sample.recipe, box));
  ASSERT_EQ(r.reading, kCpmReading);
  ASSERT_EQ(r.outcome, OpenOutcome::Listed);
  EXPECT_EQ(w.Txtfiletype, BoxName(box));
  ASSERT_TRUE(s.cpm);
  const CpmParameters& p = s.cpm->Parameters();
  EXPECT_EQ(p.blockSize, sample.recipe.p.blockSize);
  EXPECT_EQ(p.dirEntries, sample.recipe.p.dirEntries);
  EXPECT_EQ(p.reservedTracks, sample.recipe.p.reservedTracks);
  EXPECT_EQ(p.skew, sample.recipe.p.skew);

  // Keyed by user and name together, because one name may stand under two users: README.TXT of
  // user 0 and of user 1 are two files.
  std::map<std::pair<int, std::string>, Bytes> want, got;
  for (const CpmFileRecipe& f : sample.recipe.files) {
    CpmRecord r;
    // Names are padded with blanks to the 8 and 3 places of a directory entry, so README gets two.
    // A longer name would make the unsigned difference wrap round to a huge count; recipes must
    // keep within 8 and 3.
    r.name = f.name + std::string(8 - f.name.size(), ' ');
    r.type = f.type + std::string(3 - f.type.size(), ' ');
    want[{f.user, r.FileName()}] = CpmRecords(f);
  }
  for (int i = 0; i < s.List1.ListCount(); ++i) {
    const std::optional<EntryFacts> facts = ListedEntryFacts(s, s.List1.ItemData(i), s.List2.ItemData(i));
    ASSERT_TRUE(facts);
    if (ClassOfListedEntry(s, s.List1.ItemData(i), s.List2.ItemData(i)) != EntryClass::File) continue;
    // CopyFileData is given no row, so the selection and the sector number are set in the State
    // before the call. Otherwise they would still hold the values of the row before.
    s.List1.ListIndex = i;
    s.secnum = s.List1.ItemData(i);
    CopyFileData(s, w);
    EXPECT_EQ(static_cast<long long>(s.fpb), facts->size);
    got[{facts->user, facts->fileName}] = Bytes(s.filebuf.range(0, facts->size), s.filebuf.range(0, facts->size) + facts->size);
    EXPECT_EQ(facts->folder, facts->user == 0 ? "" : "user" + std::to_string(facts->user));
  }
  EXPECT_EQ(got, want);
}

// GoogleTest wants case names that are unique and made of letters, digits and underscores, so a
// sample's name must hold neither blanks nor dashes.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<SampleCpmDisk, Box>>& info) {
  return std::get<0>(info.param).name + BoxName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Samples, CpmDisks,
                         ::testing::Combine(::testing::ValuesIn(SampleCpmDisks()),
                                            ::testing::Values(Box::Dump, Box::Jv3, Box::Dmk, Box::Imd)),
                         CaseName);

CpmDiskRecipe FirstSample() { return SampleCpmDisks().front().recipe; }

TEST_F(CommandTest, CpmDisksInHfeFilesAreReadFromTheirDecodedTracks) {
  // Double density throughout, and a single-density track 0 before double-density tracks.
  for (const SampleCpmDisk& d : {SampleCpmDisks()[0], SampleCpmDisks()[2]}) {
    SCOPED_TRACE(d.name);
    s = State{};
    // The HFE is made from a DMK, so the sectors pass through two containers; the type shown must
    // be the outer one.
    const OpenResult r = OpenImage(ToHfe(CpmToDmk(BuildCpmSectors(d.recipe))), "disk.hfe");
    ASSERT_EQ(r.reading, kCpmReading);
    EXPECT_EQ(w.Txtfiletype, "HFE");
    int files = 0;
    for (int i = 0; i < s.List1.ListCount(); ++i)
      if (ClassOfListedEntry(s, s.List1.ItemData(i), s.List2.ItemData(i)) == EntryClass::File) ++files;
    EXPECT_EQ(files, static_cast<int>(d.recipe.files.size()));
    EXPECT_TRUE(DamagedSectors(s).empty());
  }
}

TEST_F(CommandTest, CpmAttributesLabelsStampsAndErasedNamesAreRecordsOfTheirOwn) {
  CpmDiskRecipe recipe = FirstSample();
  recipe.label = true;
  recipe.dateStamps = true;
  ASSERT_EQ(OpenImage(CpmToJv3(BuildCpmSectors(recipe))).reading, kCpmReading);
  std::map<std::string, EntryClass> kinds;
  for (int i = 0; i < s.List1.ListCount(); ++i)
    kinds[s.List1.Text(i)] = ClassOfListedEntry(s, s.List1.ItemData(i), s.List2.ItemData(i));
  EXPECT_EQ(kinds["BUILT    LBL"], EntryClass::Label);
  EXPECT_EQ(kinds["GONE     BAK"], EntryClass::Free);
  EXPECT_EQ(kinds["1:README   TXT"], EntryClass::File);
  EXPECT_EQ(kinds["README   TXT"], EntryClass::File);
  EXPECT_EQ(kinds["EMPTY       "], EntryClass::File);
  // A stamp record has no name to show: its row is 8 blanks, the separator and 3 blanks, 12 in
  // all.
  EXPECT_EQ(kinds[std::string(12, ' ')], EntryClass::DateStamp);
  for (int i = 0; i < s.List1.ListCount(); ++i) {
    const EntryFacts f = *ListedEntryFacts(s, s.List1.ItemData(i), s.List2.ItemData(i));
    if (s.List1.Text(i) == "BIG      DAT") {
      EXPECT_TRUE(f.readOnly);
    }
    if (s.List1.Text(i) == "3:TOOL     COM") {
      EXPECT_TRUE(f.system);
    }
    if (s.List1.Text(i) == "EMPTY       ") {
      EXPECT_EQ(f.size, 0);
    }
  }
}

// The damage has to show in three places that agree: the check of the entry, the result of the
// copy and the list for the whole disk. It does not keep the file from being saved.
TEST_F(CommandTest, CpmSectorsWithABadCrcAreReportedAndCopiedAsRead) {
  const CpmDiskRecipe recipe = FirstSample();
  std::vector<CpmSector> sectors = BuildCpmSectors(recipe);
  // README's first block follows the directory's three (12 sectors from cylinder 2).
  for (CpmSector& sector : sectors)
    if (sector.cylinder == 2 && sector.head == 1 && sector.id == 2) sector.badCrc = true;
  // The dump is left out, as bare data has no place for a CRC or an error mark.
  for (const Bytes& image : {CpmToDmk(sectors), CpmToJv3(sectors), CpmToImd(sectors)}) {
    s = State{};
    std::filesystem::remove(out.File("README.TXT"));
    ASSERT_EQ(OpenImage(image).reading, kCpmReading);
    ASSERT_TRUE(Select("README   TXT"));
    const EntryCheck check = CheckListedEntry(s, s.List1.ItemData(s.List1.ListIndex), s.List2.ItemData(s.List1.ListIndex));
    EXPECT_EQ(check.damaged, 1);
    const CopyResult copied = CopySelected();
    EXPECT_EQ(copied.outcome, CopyOutcome::Saved);
    EXPECT_EQ(copied.damaged, 1);
    EXPECT_EQ(DamagedSectors(s).size(), 1u);
  }
}

// README's first sector with weak cells where they read as the byte written
// there: its CRC agrees, and it is reported damaged all the same.
TEST_F(CommandTest, CpmSectorOfWeakCellsInAnHfeIsReportedDamaged) {
  std::vector<CpmSector> sectors = BuildCpmSectors(FirstSample());
  constexpr int kWeak = 10;  // the byte of the sector's data
  for (CpmSector& sector : sectors)
    if (sector.cylinder == 2 && sector.head == 1 && sector.id == 2) sector.data.at(kWeak) = 0;  // as weak cells read
  const Bytes dmk = CpmToDmk(sectors);
  // The byte's offset in its record (cylinder 2, side 1): after the data
  // mark that follows the sector's ID.
  const std::size_t L = dmk[2] | dmk[3] << 8, record = 16 + 5 * L;
  // Stays -1 if the sector or its data mark is not found, which the assertion after the loop
  // catches. The record searched begins at 16 + 5 * L because the header takes 16 bytes and
  // cylinder 2, side 1 is track record 2 * 2 + 1.
  int offset = -1;
  for (std::size_t k = 0; k < 64 && offset < 0; ++k) {
    // The record opens with a table of 64 two-byte pointers to the ID marks, low byte first. The
    // mask takes off the two flag bits at the top: 0x8080 points at offset 0x80.
    const std::size_t id = (dmk.at(record + 2 * k) | dmk.at(record + 2 * k + 1) << 8) & 0x3FFF;
    if (id == 0) break;
    // After the ID mark come cylinder, side and sector number, so the number is at + 3.
    if (dmk.at(record + id + 3) != 2) continue;
    // The ID mark, its four bytes and the CRC take 7 bytes, so the search for the data mark starts
    // there. Data begins one byte after the mark: a mark at d = 44 gives id + 55 for byte 10.
    for (std::size_t d = 7; d < 60 && offset < 0; ++d)
      if (dmk.at(record + id + d) >= 0xF8 && dmk.at(record + id + d) <= 0xFB) offset = static_cast<int>(id + d + 1 + kWeak);
  }
  ASSERT_GT(offset, 0);
  ASSERT_EQ(OpenImage(ToHfe(dmk, {.version = 3, .weakBytes = {{2, 1, offset}}}), "weak.hfe").reading, kCpmReading);
  ASSERT_TRUE(Select("README   TXT"));
  const EntryCheck check = CheckListedEntry(s, s.List1.ItemData(s.List1.ListIndex), s.List2.ItemData(s.List1.ListIndex));
  EXPECT_EQ(check.damaged, 1);
  const CopyResult copied = CopySelected();
  EXPECT_EQ(copied.outcome, CopyOutcome::Saved);
  EXPECT_EQ(copied.damaged, 1);
  // The soundness is Flagged and not Crc, since the CRC agrees and the weak cells alone condemn
  // the sector.
  EXPECT_EQ(DamagedSectors(s), (std::vector<DamagedSector>{{2, 1, 2, Soundness::Flagged}}));
}

TEST_F(CommandTest, CpmImageShorterThanItsFormatListsWhatItHolds) {
  CpmDiskRecipe recipe = FirstSample();
  recipe.cylindersWritten = 40;
  ASSERT_EQ(OpenImage(CpmToJv3(BuildCpmSectors(recipe))).reading, kCpmReading);
  ASSERT_TRUE(Select("README   TXT"));
  EXPECT_EQ(CopySelected().outcome, CopyOutcome::Saved);
}

TEST_F(CommandTest, CpmGarbageIsNotListed) {
  // A misleading parameter block over a directory of garbage; random bytes
  // in every container; a directory with one entry of a user beyond 15.
  CpmDiskRecipe misleading = FirstSample();
  // The disk is laid out by p, while blockSays is what its parameter block claims, so the two can
  // be set apart.
  misleading.parameterBlock = true;
  CpmParameters says = misleading.p;
  says.reservedTracks = 2;
  says.blockSize = 4096;
  says.twoByteBlocks = false;
  misleading.blockSays = says;
  std::vector<CpmSector> sectors = BuildCpmSectors(misleading);
  for (CpmSector& sector : sectors)
    if (sector.cylinder == 2)
      for (std::size_t i = 0; i < sector.data.size(); ++i) sector.data[i] = static_cast<std::uint8_t>(i * 7 + sector.id);
  EXPECT_NE(OpenImage(CpmToJv3(sectors)).reading, kCpmReading);

  for (CpmSector& sector : sectors)
    for (std::size_t i = 0; i < sector.data.size(); ++i) sector.data[i] = static_cast<std::uint8_t>(i * 13 + sector.cylinder);
  for (const Bytes& image : {CpmToDump(sectors), CpmToJv3(sectors), CpmToDmk(sectors), CpmToImd(sectors)}) {
    s = State{};
    EXPECT_NE(OpenImage(image).reading, kCpmReading);
  }

  CpmDiskRecipe odd = FirstSample();
  odd.files[0].user = 16;
  s = State{};
  EXPECT_NE(OpenImage(CpmToJv3(BuildCpmSectors(odd))).reading, kCpmReading);
}

TEST(CpmRecognition, AParameterBlockIsReadAndAMisleadingOneIsPassedOver) {
  CpmDiskRecipe recipe = SampleCpmDisks()[1].recipe;  // a cylinder-wide block
  const State loaded = Loaded(CpmToJv3(BuildCpmSectors(recipe)));
  const auto map = std::make_shared<const SectorMap>(*Jv3SectorMap(loaded));
  const std::vector<CpmParameters> sets = ParameterBlockSets(*map);
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.front().reservedTracks, 6);
  EXPECT_EQ(sets.front().blockSize, 4096);
  EXPECT_EQ(sets.front().dirEntries, 256);

  // A set only a parameter block names: its directory is read by it.
  recipe.p.dirEntries = 64;
  recipe.p.reservedTracks = 2;
  const State odd = Loaded(CpmToJv3(BuildCpmSectors(recipe)));
  const std::shared_ptr<const CpmDisk> disk =
      RecogniseCpm(std::make_shared<const SectorMap>(*Jv3SectorMap(odd)));
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->Parameters().dirEntries, 64);
  EXPECT_EQ(disk->Parameters().reservedTracks, 2);
}

TEST(CpmRecognition, ASetOfNoKnownShapeIsFoundByItsDirectory) {
  // 512 x 9 x 2 numbered from 1 with 2 KiB blocks (two-byte numbers), 64
  // entries and 3 system tracks: no shape of the table, no parameter block.
  CpmDiskRecipe recipe = SampleCpmDisks().front().recipe;
  recipe.p.sectorsPerTrack = 9;
  recipe.p.firstId = recipe.p.firstIdSide1 = 1;
  // 64 entries of 32 bytes are 2048 bytes, which fills one block exactly.
  recipe.p.dirEntries = 64;
  recipe.p.reservedTracks = 3;
  recipe.erased.clear();
  const State loaded = Loaded(CpmToImd(BuildCpmSectors(recipe)));
  const std::shared_ptr<const CpmDisk> disk = RecogniseCpm(std::make_shared<const SectorMap>(*ImdSectorMap(loaded)));
  ASSERT_TRUE(disk);
  const CpmParameters& p = disk->Parameters();
  EXPECT_EQ(p.reservedTracks, 3);
  EXPECT_EQ(p.blockSize, 2048);
  EXPECT_TRUE(p.twoByteBlocks);
  EXPECT_EQ(p.dirEntries, 64);
  int files = 0;
  for (const CpmRecord& r : disk->records) files += r.kind == EntryClass::File;
  EXPECT_EQ(files, static_cast<int>(recipe.files.size()));
}

TEST(CpmRecognition, TheSkewIsToldByTheFilesText) {
  // Text and binary files side by side: under the wrong skew the text
  // files' records read sectors of the binary one.
  for (int skew : {1, 2}) {
    SCOPED_TRACE(skew);
    CpmDiskRecipe recipe = SampleCpmDisks()[3].recipe;
    // The sectors are laid out by the skew the recognition has to find. Two values are tried, as
    // one alone could be met by a fixed default.
    recipe.p.skew = skew;
    recipe.parameterBlock = true;
    const State loaded = Loaded(CpmToJv3(BuildCpmSectors(recipe)));
    const std::shared_ptr<const CpmDisk> disk =
        RecogniseCpm(std::make_shared<const SectorMap>(*Jv3SectorMap(loaded)));
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->Parameters().skew, skew);
  }
}

}  // namespace
}  // namespace vorlip::testing
