// HFE files through the Open and Copy commands: a disk as DMK and as HFE
// (version 1 and 3, FM at both rates, MFM, mixed tracks, every kind of DMK
// other tools write) lists the same entries, prints the same summary and
// copies the same bytes, by the same DMK reading; damage planted in the
// cells is reported where it was planted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "image/dmk_other_tools.h"
#include "image/image.h"
#include "support/command_fixture.h"
#include "testkit/cpm_disk.h"
#include "testkit/hfe_builder.h"
#include "testkit/other_tools_dmk.h"

namespace vorlip::testing {
namespace {

// What one open shows, and the bytes of every file it lists.
struct Seen {
  OpenOutcome outcome = OpenOutcome::SilentEnd;
  std::string reading, type, error;
  std::vector<std::string> changes, list, printed;
  std::vector<Bytes> files;
  std::vector<DamagedSector> damaged;
};

class HfeTest : public CommandTest {
 protected:
  Seen Open(const Bytes& image, const std::string& name) {
    w = FakeWindow{};
    s = State{};
    const OpenResult opened = OpenImage(image, name);
    Seen seen{opened.outcome, opened.reading, w.Txtfiletype, opened.error, opened.changes, ListTexts(s.List1), w.Printed(), {}, {}};
    for (const std::string& text : seen.list) {
      const CopyResult copied = Copy(text);
      seen.files.push_back(copied.outcome == CopyOutcome::Saved ? ReadFile(copied.path) : Bytes{});
      if (!copied.path.empty()) std::filesystem::remove(copied.path);
    }
    seen.damaged = DamagedSectors(s);
    return seen;
  }

  // The HFE of `dmk` reads as the DMK reads.
  void ExpectSameAsDmk(const Bytes& dmk, const HfeOptions& options) {
    const Seen asDmk = Open(dmk, "disk.dmk");
    const Seen asHfe = Open(ToHfe(dmk, options), "disk.hfe");
    ASSERT_TRUE(asDmk.outcome == OpenOutcome::Listed || asDmk.outcome == OpenOutcome::PartialListing) << asDmk.error;
    EXPECT_EQ(asHfe.outcome, asDmk.outcome) << asHfe.error;
    EXPECT_EQ(asDmk.type, "DMK");
    EXPECT_EQ(asHfe.type, "HFE");
    // An HFE keeps no record length, no blank records and no doubled bytes
    // of its own: a DMK the standard reading reads is read so as HFE, one
    // read by the second reading is read by either, and the rules that the
    // disk's contents need change it on the HFE too.
    if (asDmk.reading == kStandardReading) {
      EXPECT_EQ(asHfe.reading, kStandardReading);
    }
    namespace rule = other_tools_rule;
    for (const char* contents : {rule::kDataMarkWindow, rule::kNumberingByRecord, rule::kDirectoryRunBack,
                                 rule::kNewdosLumpsFromTrack, rule::kNewdosDirectoryByLump})
      if (std::find(asDmk.changes.begin(), asDmk.changes.end(), contents) != asDmk.changes.end()) {
        EXPECT_NE(std::find(asHfe.changes.begin(), asHfe.changes.end(), contents), asHfe.changes.end()) << contents;
      }
    EXPECT_EQ(asHfe.list, asDmk.list);
    EXPECT_EQ(asHfe.printed, asDmk.printed);
    EXPECT_EQ(asHfe.files, asDmk.files);
    EXPECT_EQ(asHfe.damaged, asDmk.damaged);
    EXPECT_FALSE(asDmk.list.empty());
  }
};

DosDisk TwoFiles(const DiskShape& shape) {
  DosDisk d(shape);
  d.Entry(0, 0, {.name = "ALPHA", .ext = "TXT", .records = 3, .extentBytes = Extents({Pair(3, 0, 1)})});
  d.Entry(1, 5, {.name = "BETA", .ext = "BAS", .records = 8, .extentBytes = Extents({Pair(25, 1, 2)})});
  return d;
}

struct Variant {
  const char* name;
  DiskShape shape;
  DmkOptions dmk;
  HfeOptions hfe;
};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class StandardDmkAsHfe : public HfeTest, public ::testing::WithParamInterface<Variant> {};

TEST_P(StandardDmkAsHfe, ReadsAsItsDmk) {
  const Variant& v = GetParam();
  ExpectSameAsDmk(TwoFiles(v.shape).Image(Layout::DMK, v.dmk), v.hfe);
}

const DiskShape kMfm = {.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true};
const DiskShape kMfmTwoSides = {.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true};
const DiskShape kFm = {.tracks = 35, .sides = 1, .sectorsPerSide = 10, .doubleDensity = false};

INSTANTIATE_TEST_SUITE_P(
    Variants, StandardDmkAsHfe,
    ::testing::Values(Variant{"mfm_v1", kMfm, {}, {}}, Variant{"mfm_two_sides_v1", kMfmTwoSides, {}, {}},
                      Variant{"mfm_v3", kMfm, {}, {.version = 3}},
                      Variant{"mfm_v3_opcodes", kMfmTwoSides, {}, {.version = 3, .opcodes = true}},
                      Variant{"fm_250_v1", kFm, {.trackLength = 3264}, {}},
                      Variant{"fm_125_v1", kFm, {.trackLength = 3264}, {.rate = 125}},
                      Variant{"fm_250_v3_opcodes", kFm, {.trackLength = 3264}, {.version = 3, .opcodes = true}},
                      Variant{"fm_125_v3_opcodes", kFm, {.trackLength = 3264}, {.version = 3, .rate = 125, .opcodes = true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every kind of DMK file other tools write, mixed-density tracks among them.
class OtherToolsDmkAsHfe : public HfeTest, public ::testing::WithParamInterface<OtherToolsDisk> {};

TEST_P(OtherToolsDmkAsHfe, ReadsAsItsDmk) {
  ExpectSameAsDmk(GetParam().image, {});
  ExpectSameAsDmk(GetParam().image, {.version = 3, .opcodes = true});
}

INSTANTIATE_TEST_SUITE_P(Kinds, OtherToolsDmkAsHfe, ::testing::ValuesIn(OtherToolsDisks()), [](const auto& info) {
  std::string name;
  for (char c : info.param.name) name += c == '-' ? '_' : c;
  return name;
});

// The signature decides: a file that has it is read as HFE or not at all,
// with the reason; its track data cut short still lists what it holds.
TEST_F(HfeTest, TheSignatureDecides) {
  const Bytes good = ToHfe(TwoFiles(kMfm).Image(Layout::DMK));
  Bytes threeSides = good;
  threeSides[10] = 3;
  // 90 cylinders, the last of them holding cylinder 0's cells: more than
  // the track tables hold.
  Bytes ninety = good;
  ninety[9] = 90;
  std::copy(good.begin() + 512, good.begin() + 516, ninety.begin() + 512 + 4 * 89);
  Bytes listPastEnd = good;
  listPastEnd[0x12] = 0xFF;
  listPastEnd[0x13] = 0xFF;
  const std::vector<std::pair<Bytes, std::string>> refused = {
      {Bytes(good.begin(), good.begin() + 300), "the HFE file is 300 bytes long, shorter than its header"},
      {threeSides, "the HFE file's header says it has 3 sides"},
      {listPastEnd, "the HFE file's track list runs past its end"},
      {ninety, "HFE file of 90 cylinders, more than the 81 the track tables hold"}};
  for (const auto& [image, reason] : refused) {
    s = State{};
    w = FakeWindow{};
    const OpenResult opened = OpenImage(image, "bad.hfe");
    EXPECT_EQ(opened.outcome, OpenOutcome::SilentEnd) << reason;
    EXPECT_EQ(opened.error, reason);
    EXPECT_TRUE(w.messages.empty()) << reason;
  }
  // 90 cylinders of which the last 50 are blank: those beyond the tables
  // are left out, and the disk lists.
  ninety[512 + 4 * 89] = 0xFF;
  ninety[512 + 4 * 89 + 1] = 0xFF;
  s = State{};
  const OpenResult blank = OpenImage(ninety, "blank-cylinders.hfe");
  EXPECT_EQ(blank.outcome, OpenOutcome::Listed) << blank.error;
  EXPECT_EQ(ListTexts(s.List1).size(), 2u);
  // Cut inside the last track: every other track still reads.
  s = State{};
  const OpenResult cut = OpenImage(Bytes(good.begin(), good.end() - 5000), "cut.hfe");
  EXPECT_TRUE(cut.outcome == OpenOutcome::Listed || cut.outcome == OpenOutcome::PartialListing) << cut.error;
  EXPECT_EQ(ListTexts(s.List1).size(), 2u);
}

// Track 0 holding nine FM sectors, then nine MFM ones.
TEST_F(HfeTest, MixedTrackReadsAsItsDmk) {
  Disk disk = TwoFiles(kMfm).disk();
  for (int k = 0; k < 9; ++k) disk.sectors[static_cast<std::size_t>(k)].doubleDensity = false;
  const Bytes dmk = ToOtherToolsDmk(disk, {.trackLength = 8600});
  ExpectSameAsDmk(dmk, {});
  ExpectSameAsDmk(dmk, {.version = 3, .opcodes = true});
}

// CP/M disks, sectors of 128 to 1024 bytes and a single-density track 0
// among them: the CP/M reading reads the decoded tracks as it reads the DMK.
class CpmDmkAsHfe : public HfeTest, public ::testing::WithParamInterface<SampleCpmDisk> {};

TEST_P(CpmDmkAsHfe, ReadsAsItsDmk) { ExpectSameAsDmk(CpmToDmk(BuildCpmSectors(GetParam().recipe)), {}); }

INSTANTIATE_TEST_SUITE_P(Disks, CpmDmkAsHfe, ::testing::ValuesIn(SampleCpmDisks()), [](const auto& info) {
  std::string name;
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// A last track of more sectors than a standard record holds: every record
// is laid out again at its length, those decoded before it as well.
TEST_F(HfeTest, LongLastTrackReadsAsItsDmk) {
  std::vector<CpmSector> sectors = BuildCpmSectors(SampleCpmDisks().front().recipe);
  CpmSector extra = sectors.back();
  for (int k = 0; k < 12; ++k) {
    extra.id = 100 + k;
    extra.data.assign(256, static_cast<std::uint8_t>(k));
    sectors.push_back(extra);
  }
  ExpectSameAsDmk(CpmToDmk(sectors, 16000), {});
  ExpectSameAsDmk(CpmToDmk(sectors, 16000), {.version = 3, .opcodes = true});
}

// The record offset of the ID mark of the `k`-th sector of a DMK record.
int IdOffset(const Bytes& dmk, int record, int k) {
  const int L = dmk[2] | dmk[3] << 8;
  const std::size_t at = 16 + static_cast<std::size_t>(record) * static_cast<std::size_t>(L) + 2 * static_cast<std::size_t>(k);
  return (dmk[at] | dmk[at + 1] << 8) & 0x7FFF;
}

struct Planted {
  const char* name;
  DiskShape shape;
  DmkOptions dmk;
  int rate;
  int distance;  // from ID mark to data mark
};
void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

class PlantedDamage : public HfeTest, public ::testing::WithParamInterface<Planted> {};

// A data cell inverted in one sector's data and in another's ID field, weak
// cells in a third's data where they happen to read as the byte written
// there (0x00), and in a fourth's where they do not: each is reported on its
// own sector, the third as flagged by the weak cells alone.
TEST_P(PlantedDamage, IsFoundWherePlanted) {
  const Planted& p = GetParam();
  const Bytes dmk = TwoFiles(p.shape).Image(Layout::DMK, p.dmk);
  HfeOptions o{.version = 3, .rate = p.rate};
  o.flippedCells = {{3, 0, IdOffset(dmk, 3, 1) + p.distance + 1 + 100}, {5, 0, IdOffset(dmk, 5, 2) + 4}};
  o.weakBytes = {{7, 0, IdOffset(dmk, 7, 4) + p.distance + 1 + 1}, {9, 0, IdOffset(dmk, 9, 5) + p.distance + 1 + 200}};
  const OpenResult opened = OpenImage(ToHfe(dmk, o), "damaged.hfe");
  ASSERT_EQ(opened.outcome, OpenOutcome::Listed) << opened.error;
  EXPECT_EQ(DamagedSectors(s), (std::vector<DamagedSector>{
                                   {3, 0, 1, Soundness::Crc}, {5, 0, 2, Soundness::Crc}, {7, 0, 4, Soundness::Flagged}, {9, 0, 5, Soundness::Crc}}));
  // The same cells unharmed: nothing damaged.
  s = State{};
  ASSERT_EQ(OpenImage(ToHfe(dmk, {.version = 3, .rate = p.rate}), "sound.hfe").outcome, OpenOutcome::Listed);
  EXPECT_EQ(DamagedSectors(s), std::vector<DamagedSector>{});
}

INSTANTIATE_TEST_SUITE_P(Encodings, PlantedDamage,
                         ::testing::Values(Planted{"mfm", kMfm, {}, 250, 44},
                                           Planted{"fm_250", kFm, {.trackLength = 3264}, 250, 24},
                                           Planted{"fm_125", kFm, {.trackLength = 3264}, 125, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

// 40 tracks, one side, MFM, 18 sectors numbered 0-17 stored interleaved,
// the directory's sectors with data mark F8: as HFE it lists as its JV3.
TEST_F(HfeTest, InterleavedDiskWithDeletedDataMarksListsAsItsJv3) {
  DosDisk d = TwoFiles(kMfm);
  Disk disk = d.disk();
  std::vector<RecordedSector> stored;
  for (int t = 0; t < 40; ++t)
    for (int k = 0; k < 18; ++k) stored.push_back(disk.sectors[static_cast<std::size_t>(18 * t + (k % 2) * 9 + k / 2)]);
  disk.sectors = stored;
  Bytes dmk = ToDmk(disk);
  // Data mark FA to F8, the CRC after the data made anew.
  const int L = dmk[2] | dmk[3] << 8;
  int marked = 0;
  for (int r = 0; r < 40; ++r)
    for (int k = 0; k < 18; ++k) {
      const std::size_t dam = 16 + static_cast<std::size_t>(r * L + IdOffset(dmk, r, k) + 44);
      if (dmk[dam] != 0xFA) continue;
      dmk[dam] = 0xF8;
      const std::uint16_t crc = FieldCrc(true, Bytes(dmk.begin() + static_cast<std::ptrdiff_t>(dam), dmk.begin() + static_cast<std::ptrdiff_t>(dam + 257)));
      dmk[dam + 257] = static_cast<std::uint8_t>(crc >> 8);
      dmk[dam + 258] = static_cast<std::uint8_t>(crc & 0xFF);
      ++marked;
    }
  ASSERT_EQ(marked, 18);
  const Seen asJv3 = Open(ToJv3(disk), "disk.jv3");
  const Seen asHfe = Open(ToHfe(dmk), "disk.hfe");
  ASSERT_EQ(asJv3.outcome, OpenOutcome::Listed) << asJv3.error;
  EXPECT_EQ(asHfe.outcome, OpenOutcome::Listed) << asHfe.error;
  EXPECT_EQ(asHfe.type, "HFE");
  EXPECT_EQ(asHfe.list, asJv3.list);
  EXPECT_EQ(asHfe.printed, asJv3.printed);
  EXPECT_EQ(asHfe.files, asJv3.files);
  EXPECT_EQ(asHfe.list.size(), 2u);
  EXPECT_EQ(DamagedSectors(s), std::vector<DamagedSector>{});
}

}  // namespace
}  // namespace vorlip::testing
