// IMD files and headerless dumps through the Open and Copy commands: one
// disk as JV3, as IMD and as a dump lists the same entries, prints the same
// summary and copies the same bytes; both sides of the guards that let the
// two readings run; IMD record types on a file's sectors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/imd.h"
#include "support/command_fixture.h"
#include "testkit/imd_builder.h"

namespace vorlip::testing {
namespace {

struct ShapeCase {
  const char* name;
  DiskShape shape;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

DosDisk TwoFiles(const DiskShape& shape) {
  DosDisk d(shape);
  d.Entry(0, 0, {.name = "ALPHA", .ext = "TXT", .records = 3, .extentBytes = Extents({Pair(3, 0, 1)})});
  d.Entry(1, 5, {.name = "BETA", .ext = "BAS", .records = 8, .extentBytes = Extents({Pair(25, 1, 2)})});
  d.BootSectorAndIndex();
  return d;
}

class SameDisk : public CommandTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(SameDisk, ListsPrintsAndCopiesAlikeAsJv3ImdAndDump) {
  DosDisk d = TwoFiles(GetParam().shape);
  struct Seen {
    std::string type;
    std::vector<std::string> list, printed;
    Bytes alpha, beta;
  };
  std::vector<Seen> seen;
  const std::vector<std::pair<std::string, Bytes>> images = {
      {"JV3", d.Image(Layout::JV3)}, {"IMD", ToImd(ImdFromDisk(d.disk()))}, {"RAW", ToDump(d.disk())}};
  for (const auto& [type, image] : images) {
    SCOPED_TRACE(type);
    w = FakeWindow{};
    const OpenResult opened = OpenImage(image, "disk-" + type + ".dsk");
    ASSERT_EQ(opened.outcome, OpenOutcome::Listed) << opened.error;
    EXPECT_EQ(opened.reading, type == "JV3" ? kStandardReading : type == "IMD" ? kImdReading : kDumpReading);
    EXPECT_TRUE(w.messages.empty());
    EXPECT_EQ(w.clears, 1);
    const CopyResult alpha = Copy("ALPHA    TXT"), beta = Copy("BETA     BAS");
    ASSERT_EQ(alpha.outcome, CopyOutcome::Saved) << alpha.error;
    ASSERT_EQ(beta.outcome, CopyOutcome::Saved) << beta.error;
    seen.push_back({w.Txtfiletype, ListTexts(s.List1), w.Printed(), ReadFile(alpha.path), ReadFile(beta.path)});
    std::filesystem::remove(alpha.path);
    std::filesystem::remove(beta.path);
  }
  EXPECT_EQ(seen[0].type, "JV3");
  EXPECT_EQ(seen[1].type, "IMD");
  EXPECT_EQ(seen[2].type, "RAW");
  EXPECT_EQ(seen[0].list, (std::vector<std::string>{"ALPHA    TXT", "BETA     BAS"}));
  EXPECT_EQ(seen[0].alpha, Patterns(d.TrackStart(3), d.TrackStart(3) + 2));
  for (std::size_t k = 1; k < seen.size(); ++k) {
    SCOPED_TRACE(seen[k].type);
    EXPECT_EQ(seen[k].list, seen[0].list);
    EXPECT_EQ(seen[k].printed, seen[0].printed);
    EXPECT_EQ(seen[k].alpha, seen[0].alpha);
    EXPECT_EQ(seen[k].beta, seen[0].beta);
  }
}

// Sizes 40 x 2 x 18 and 80 x 1 x 18 are one size, as are 40 x 2 x 10 and
// 80 x 1 x 10: the directory decides which the dump is.  A dump whose boot
// sector names track 17 begins as JV1 does; where JV1's fixed directory
// lists no file of it (two sides, double density), the dump reading reads it.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SameDisk,
    ::testing::Values(ShapeCase{"sd_35_1", {.tracks = 35, .sides = 1, .sectorsPerSide = 10, .dirTrack = 20}},
                      ShapeCase{"sd_40_1", {.tracks = 40, .sides = 1, .sectorsPerSide = 10, .dirTrack = 20}},
                      ShapeCase{"sd_40_2", {.tracks = 40, .sides = 2, .sectorsPerSide = 10, .dirTrack = 20}},
                      ShapeCase{"sd_80_1", {.tracks = 80, .sides = 1, .sectorsPerSide = 10, .dirTrack = 20}},
                      ShapeCase{"sd_80_2", {.tracks = 80, .sides = 2, .sectorsPerSide = 10, .dirTrack = 20}},
                      ShapeCase{"dd_40_2",
                                {.tracks = 40, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true, .dirTrack = 20}},
                      ShapeCase{"dd_80_1",
                                {.tracks = 80, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true, .dirTrack = 20}},
                      ShapeCase{"sd_40_2_track_17",
                                {.tracks = 40, .sides = 2, .sectorsPerSide = 10, .dirTrack = 17}},
                      ShapeCase{"dd_40_1_track_20",
                                {.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true, .dirTrack = 20}},
                      ShapeCase{"dd_40_1_track_17",
                                {.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true, .dirTrack = 17}},
                      ShapeCase{"dd_77_2",
                                {.tracks = 77, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true, .dirTrack = 20}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every shape of one sector count per track, its directory on each of
// several tracks the boot sector names, over one side of its cylinder or
// (two-sided) both: the dump lists the entries the JV3 lists, prints its
// summary and copies the same bytes.  (A dump whose boot sector names track
// 17 begins as JV1 does and is read as JV1, which counts never fewer than
// 40 tracks.)  Each directory holds a freed
// extension record whose name bytes are zero, as real directories do, and
// on two sides entries in the last sectors of side 0 and on side 1.
TEST_F(CommandTest, EveryRegularJv3AsADumpListsAndCopiesAlike) {
  int checked = 0;
  for (const int tracks : {35, 40, 80})
    for (const int sides : {1, 2})
      for (const int perSide : {10, 18})
        for (const int dirTrack : {1, 17, 20, tracks / 2, tracks - 1})
          for (const int dirSides : {1, 2}) {
            if (dirSides > sides) continue;
            const DiskShape shape{.tracks = tracks, .sides = sides, .sectorsPerSide = perSide,
                                  .doubleDensity = perSide == 18, .dirTrack = dirTrack, .dirSides = dirSides};
            const std::string what = std::to_string(tracks) + "x" + std::to_string(sides) + "x" +
                                     std::to_string(perSide) + " directory on track " + std::to_string(dirTrack) +
                                     (dirSides == 2 ? ", both sides" : "");
            SCOPED_TRACE(what);
            DosDisk d(shape);
            const int fileTrack = dirTrack > 5 ? 3 : dirTrack + 3;
            const int lastEntrySector = d.DirSectors() - 3;
            d.Entry(0, 0, {.name = "ALPHA", .ext = "TXT", .records = 3, .extentBytes = Extents({Pair(fileTrack, 0, 1)})});
            d.Entry(0, 1, {.status = 0x80});
            for (int b = 5; b < 16; ++b) d.disk().Data(d.EntrySector(0))[static_cast<std::size_t>(32 + b)] = 0;
            d.Entry(perSide - 3, 7, {.name = "BETA", .ext = "BAS", .records = 2,
                                     .extentBytes = Extents({Pair(fileTrack + 1, 1, 1)})});
            if (lastEntrySector > perSide - 3)
              d.Entry(lastEntrySector, 3, {.name = "GAMMA", .records = 1, .extentBytes = Extents({Pair(fileTrack, 1, 1)})});
            d.BootSectorAndIndex();
            std::vector<std::string> lists[2], printed[2];
            std::string dumpType;
            Bytes copies[2];
            const Bytes images[2] = {d.Image(Layout::JV3), ToDump(d.disk())};
            for (int k = 0; k < 2; ++k) {
              w = FakeWindow{};
              const OpenResult opened = OpenImage(images[k], k == 0 ? "disk.jv3" : "disk.dsk");
              ASSERT_EQ(opened.outcome, OpenOutcome::Listed) << opened.error;
              lists[k] = ListTexts(s.List1);
              printed[k] = w.Printed();
              dumpType = w.Txtfiletype;
              for (const char* name : {"ALPHA    TXT", "BETA     BAS", "GAMMA    DAT"}) {
                if (std::string(name) == "GAMMA    DAT" && lastEntrySector <= perSide - 3) continue;
                const CopyResult copied = Copy(name);
                ASSERT_EQ(copied.outcome, CopyOutcome::Saved) << name << ": " << copied.error;
                const Bytes bytes = ReadFile(copied.path);
                copies[k].insert(copies[k].end(), bytes.begin(), bytes.end());
                std::filesystem::remove(copied.path);
              }
            }
            EXPECT_EQ(lists[1], lists[0]);
            if (dumpType == "RAW" || tracks >= 40) {
              EXPECT_EQ(printed[1], printed[0]);
            }
            EXPECT_EQ(copies[1], copies[0]);
            ++checked;
          }
  EXPECT_GT(checked, 0);
}

const DiskShape kSingle{.tracks = 40, .sides = 1, .sectorsPerSide = 10, .dirTrack = 20};

// A file the dump reading must leave as it was: it gets exactly today's
// result, the no-header message once.
TEST_F(CommandTest, DumpReadingEngagesOnlyOnAFittingSizeWithADirectory) {
  const Bytes dump = ToDump(TwoFiles(kSingle).disk());
  Bytes longer = dump;
  longer.push_back(0);
  Bytes noBoot = dump;
  noBoot[1] = 0x00;
  Bytes noIndex = dump;
  for (int i = 0; i < 256; ++i) noIndex[static_cast<std::size_t>((20 * 10 + 1) * 256 + i)] = 0;
  Bytes unprintable = dump;
  unprintable[static_cast<std::size_t>((20 * 10 + 2) * 256 + 6)] = 0x07;
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"one byte longer", longer},
      {"no boot sector", noBoot},
      {"no index bytes", noIndex},
      {"an unprintable name", unprintable},
  };
  for (const auto& [what, image] : cases) {
    w = FakeWindow{};
    const OpenResult opened = OpenImage(image);
    EXPECT_EQ(opened.outcome, OpenOutcome::Rejected) << what;
    EXPECT_EQ(w.messages, std::vector<Message>{messages::NoHeader()}) << what;
    EXPECT_EQ(s.List1.ListCount(), 0) << what;
  }
  w = FakeWindow{};
  EXPECT_EQ(OpenImage(dump).outcome, OpenOutcome::Listed);
  EXPECT_EQ(w.Txtfiletype, "RAW");
}

// A dump the standard reading lists (one that begins as JV1 does) is never
// read another way.
TEST_F(CommandTest, DumpThatTheStandardReadingListsStaysItsReading) {
  DosDisk d = TwoFiles({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .dirTrack = 17});
  const OpenResult opened = OpenImage(ToDump(d.disk()));
  EXPECT_EQ(opened.outcome, OpenOutcome::Listed);
  EXPECT_EQ(w.Txtfiletype, "JV1");
  EXPECT_EQ(ListTexts(s.List1), (std::vector<std::string>{"ALPHA    TXT", "BETA     BAS"}));
}

// An image given from an archive and taken by a reading beyond the
// standard one stays the archive's image: the record keeps where it came
// from, and the archive is the file no copy is saved over.
TEST_F(CommandTest, AnArchivedImageReadByALaterReadingStaysTheArchives) {
  s.archivedName = "disks.zip/disk.dsk";
  s.archivedBytes = std::make_shared<const std::vector<std::uint8_t>>(ToDump(TwoFiles(kSingle).disk()));
  s.archivedFrom = images.File("disks.zip");
  w.dialogAnswers.push_back(s.archivedName);
  const OpenResult opened = OpenCommand(s, w);
  EXPECT_EQ(opened.outcome, OpenOutcome::Listed) << opened.error;
  EXPECT_EQ(opened.reading, kDumpReading);
  EXPECT_EQ(s.archivedName, "disks.zip/disk.dsk");
  EXPECT_EQ(s.archivedFrom, images.File("disks.zip"));
  EXPECT_TRUE(s.archivedBytes);
  EXPECT_EQ(s.imagepath, images.File("disks.zip"));
}

// Record types on a file's sectors: a data error is read (and kept), a
// sector recorded without data cannot be copied.
TEST_F(CommandTest, ImdRecordTypesOnAFilesSectors) {
  DosDisk d = TwoFiles({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  const int alpha = d.TrackStart(3);
  ImdOptions errors;
  errors.dataErrors = {alpha + 1, d.EntrySector(0)};
  ASSERT_EQ(OpenImage(ToImd(ImdFromDisk(d.disk(), errors))).outcome, OpenOutcome::Listed);
  CopyResult copied = Copy("ALPHA    TXT");
  ASSERT_EQ(copied.outcome, CopyOutcome::Saved) << copied.error;
  EXPECT_EQ(ReadFile(copied.path), Patterns(alpha, alpha + 2));
  EXPECT_TRUE(ImdRecordDataError(s.extra.imdRecord) || s.extra.imdRecord == 1);

  ImdOptions missing;
  missing.noData = {alpha + 1};
  w = FakeWindow{};
  ASSERT_EQ(OpenImage(ToImd(ImdFromDisk(d.disk(), missing))).outcome, OpenOutcome::Listed);
  copied = Copy("ALPHA    TXT");
  EXPECT_EQ(copied.outcome, CopyOutcome::ReadFailed);
  EXPECT_EQ(w.messages, std::vector<Message>{messages::CopyReadFailed()});
}

// An IMD file is read as IMD whatever it lists: without deleted data marks
// it shows its summary and no entries, and no message.  Damage past the
// first track record ends the analysis with its reason.
TEST_F(CommandTest, ImdFileIsReadAsImdWhateverItLists) {
  Disk disk = TwoFiles({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true}).disk();
  for (RecordedSector& sector : disk.sectors) sector.dirMark = false;
  const Bytes image = ToImd(ImdFromDisk(disk));
  EXPECT_EQ(OpenImage(image).outcome, OpenOutcome::Listed);
  EXPECT_EQ(w.Txtfiletype, "IMD");
  EXPECT_EQ(s.List1.ListCount(), 0);
  EXPECT_TRUE(w.messages.empty());

  w = FakeWindow{};
  const OpenResult cut = OpenImage(Bytes(image.begin(), image.end() - 100));
  EXPECT_EQ(cut.outcome, OpenOutcome::SilentEnd);
  EXPECT_NE(cut.error.find("IMD"), std::string::npos) << cut.error;
  EXPECT_TRUE(w.messages.empty());
}

}  // namespace
}  // namespace vorlip::testing
