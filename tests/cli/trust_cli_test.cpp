// vorlip-cli on a disk whose directory lists records that are not files
// and whose sectors are not all sound: plain rows of files only, the others
// counted and shown when asked, damaged sectors marked and reported, copied
// as read, and the exit status 1 for them only with --strict.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "testkit/dos_disk.h"
#include "testkit/imd_builder.h"
#include "testkit/other_tools_dmk.h"

namespace vorlip::testing {
namespace {

using nlohmann::json;

// DMK, 40 tracks of 18 double-density sectors on one side.  Entries (list
// order): 0 extension record with a zero name, 1 HURT/DAT (sectors 90-101,
// 92's data CRC and 95's ID CRC wrong), 2 OLD/DAT (not in use), 3 WHOLE/DAT
// (sectors 108-113), 4 a binary name.  Sector 300, in no file, has a wrong
// data CRC too.
Bytes MixedDmk() {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  d.Entry(0, 0, {.name = "HURT", .ext = "DAT", .records = 12, .extentBytes = Extents({Pair(5, 0, 2)})});
  d.Entry(0, 1, {.name = "WHOLE", .ext = "DAT", .records = 6, .extentBytes = Extents({Pair(6, 0, 1)})});
  d.Entry(0, 2, {.status = 0x80, .name = std::string(8, '\0'), .ext = std::string(3, '\0')});
  d.Entry(0, 3, {.status = 0x20, .name = "OLD", .ext = "DAT"});
  d.Entry(0, 4, {.name = "\x8A\x01Z", .ext = "\xFF", .records = 3, .extentBytes = Extents({Pair(7, 0, 1)})});
  d.disk().Logical(92).badDataCrc = true;
  d.disk().Logical(95).badIdCrc = true;
  d.disk().Logical(300).badDataCrc = true;
  return d.Image(Layout::DMK);
}

TEST_F(Cli, DirShowsFilesMarksDamageAndCountsTheRest) {
  const std::string image = Image(MixedDmk());
  const std::string head =
      "DMK\n"
      " 40 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 6\n"
      "Index  Name          Sector  Slot  Records      Size  Attr  Kind\n";
  CliRun plain = Run({"dir", image});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, head +
                           "    1  HURT/DAT         308     0       12      3072  --0!  binary\n"
                           "    3  WHOLE/DAT        308     1        6      1536  --0   binary\n"
                           "3 records that are not files passed over; --all-entries shows them\n"
                           "1 file holds damaged sectors; 3 damaged sectors on the disk\n");
  EXPECT_EQ(plain.err, "");

  CliRun all = Run({"dir", "--all-entries", image});
  EXPECT_NE(all.out.find("    0  " + std::string(8, '?') + "/" + std::string(3, '?') + "     308     2        0         0  --0   empty\n"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("    2  OLD/DAT          308     3        0         0  --0   empty\n"), std::string::npos) << all.out;
  EXPECT_EQ(all.out.find("passed over"), std::string::npos) << all.out;

  EXPECT_EQ(Run({"dir", "--strict", image}).status, 1);

  CliRun j = Run({"dir", "--json", image});
  EXPECT_EQ(j.status, 0);
  const json listing = json::parse(j.out);
  const char* const kinds[] = {"extension", "file", "free", "file", "implausible"};
  const int damaged[] = {0, 2, 0, 0, 0};
  ASSERT_EQ(listing.at("entries").size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(listing["entries"][i].at("entry"), kinds[i]) << i;
    EXPECT_EQ(listing["entries"][i].at("damaged"), damaged[i]) << i;
  }
  EXPECT_EQ(listing.at("damaged"), json::parse(R"([{"track": 5, "side": 0, "sector": 2, "why": "crc"},
                                                   {"track": 5, "side": 0, "sector": 5, "why": "crc"},
                                                   {"track": 16, "side": 0, "sector": 12, "why": "crc"}])"));
}

TEST_F(Cli, CopiesTakeFilesOnlyAndWriteDamagedSectorsAsRead) {
  const std::string image = Image(MixedDmk());
  fs::create_directory(dir_ / "out");
  CliRun r = Run({"copy", "-o", "out", image, "--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "wrote out/HURT.DAT (3072 bytes; written with 2 damaged sectors)\n"
            "wrote out/WHOLE.DAT (1536 bytes)\n"
            "3 records that are not files passed over; --all-entries copies them\n");
  EXPECT_EQ(Read("out/HURT.DAT"), Patterns(90, 101));
  EXPECT_EQ(Tree(), (std::set<std::string>{"disk.dsk", "out", "out/HURT.DAT", "out/WHOLE.DAT"}));

  CliRun strict = Run({"copy", "--json", "--strict", "--force", "-o", "out", image, "--all"});
  EXPECT_EQ(strict.status, 1);
  const json report = json::parse(strict.out);
  EXPECT_EQ(report.at("passed_over"), 3);
  EXPECT_EQ(report.at("written"), 2);
  EXPECT_EQ(report.at("files").at(0).at("damaged"), 2);
  EXPECT_EQ(report.at("files").at(1).at("damaged"), 0);

  // By index any listed record is copied.
  EXPECT_EQ(Run({"copy", "-o", "out", image, "2"}).out, "wrote out/OLD.DAT (0 bytes)\n");

  CliRun x = Run({"extract", "-o", "files", image});
  EXPECT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(x.out,
            "disk.dsk: listed 5, wrote 2, skipped 0, failed 0, into files/disk; 1 file written with damaged "
            "sectors; 3 records that are not files passed over; --all-entries copies them\n"
            "total: 1 image, 1 listed fully, 0 in part, 0 not listed; 2 files written, 0 skipped, 0 failed\n");
  EXPECT_EQ(Run({"extract", "--strict", "--force", "-o", "files", image}).status, 1);
}

// A file one of whose sectors is not on the image: the plain copy fails
// as before; --salvage writes it with that sector filled with E5, names it
// in the line and the JSON, and exits 1; extract --salvage the same.
TEST_F(Cli, SalvageFillsTheSectorsThatAreNotThere) {
  DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 10, .dirTrack = 17});
  d.Entry(0, 0, {.name = "ALPHA", .ext = "TXT", .records = 3, .extentBytes = Extents({Pair(3, 0, 1)})});
  d.Entry(0, 1, {.name = "BETA", .ext = "DAT", .records = 2, .extentBytes = Extents({Pair(5, 0, 1)})});
  const int first = d.TrackStart(3);
  Bytes expected = d.Data(first);
  expected.insert(expected.end(), 256, 0xE5);
  expected.insert(expected.end(), d.Data(first + 2).begin(), d.Data(first + 2).end());
  d.disk().sectors.erase(d.disk().sectors.begin() + first + 1);
  const std::string image = Image(d.Image(Layout::JV3));

  CliRun plain = Run({"copy", "-o", "plain", image, "ALPHA/TXT"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.err.find("ALPHA/TXT not copied: sector 31 is not on the disk image"), std::string::npos) << plain.err;
  EXPECT_FALSE(fs::exists(dir_ / "plain" / "ALPHA.TXT"));

  CliRun salvaged = Run({"copy", "--salvage", "-o", "saved", image, "ALPHA/TXT", "BETA/DAT"});
  EXPECT_EQ(salvaged.status, 1);
  EXPECT_EQ(Read("saved/ALPHA.TXT"), expected);
  EXPECT_NE(salvaged.out.find("; 1 sector not on the image filled with E5: 31)"), std::string::npos) << salvaged.out;
  EXPECT_EQ(Read("saved/BETA.DAT").size(), 512u);
  const json j = json::parse(Run({"copy", "--salvage", "--json", "--force", "-o", "saved", image, "ALPHA/TXT", "BETA/DAT"}).out);
  EXPECT_EQ(j["files"][0]["salvaged"], json::array({31}));
  EXPECT_FALSE(j["files"][1].contains("salvaged"));

  CliRun x = Run({"extract", "--salvage", "-o", "tree", image});
  EXPECT_EQ(x.status, 1);
  EXPECT_EQ(Read("tree/disk/ALPHA.TXT"), expected);
  EXPECT_NE(x.out.find("1 file written with sectors not on the image filled"), std::string::npos) << x.out;
}

// Disks whose container is recognised but whose directory is of no layout
// this program reads: the command line's reason, the JSON's type, shape and
// error name the container and the shape; the message box of the standard
// reading stays in the JSON.
TEST_F(Cli, ReasonsSayWhatTheDiskIs) {
  ImdPlan large;
  for (int c = 0; c < 40; ++c) {
    ImdTrackPlan t;
    t.cylinder = c;
    for (int k = 1; k <= 9; ++k) t.sectors.push_back({.number = k, .data = Bytes(512, 0xE5)});
    large.tracks.push_back(t);
  }
  Disk blank = StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true, .dirTrack = -1});
  const struct {
    const char* file;
    Bytes image;
    const char* type;
    json shape;
    const char* reason;
  } cases[] = {
      {"large.imd", ToImd(large), "IMD", {{"tracks", 40}, {"sides", 1}, {"sector_size", 512}},
       "no directory of a known layout found: IMD, 40 tracks, 1 side, its sectors are 512 bytes"},
      {"other.dsk", ToOtherToolsDmk(blank), "DMK", {{"tracks", 40}, {"sides", 1}, {"sector_size", 256}},
       "no directory of a known layout found: DMK, 40 tracks, 1 side, its sectors are 256 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string image = Image(c.image, c.file);
    CliRun dir = Run({"dir", image});
    EXPECT_EQ(dir.status, 1);
    EXPECT_EQ(dir.err, std::string("vorlip-cli: ") + c.file + ": not listed: " + c.reason + "\n");
    const json j = json::parse(Run({"dir", "--json", image}).out);
    EXPECT_EQ(j.at("type"), c.type);
    EXPECT_EQ(j.at("shape"), c.shape);
    EXPECT_EQ(j.at("error"), c.reason);
  }
  const json other = json::parse(Run({"dir", "--json", "other.dsk"}).out);
  EXPECT_EQ(other.at("messages").size(), 1u) << other;
}

// A disk whose listing holds no file: said in words, "no_directory", exit
// status 1, not listed for extract; an empty formatted disk stays listed.
TEST_F(Cli, NoDirectoryOfAKnownLayoutIsSaid) {
  const DiskShape shape = {.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true};
  DosDisk none(shape);
  none.Entry(0, 0, {.status = 0x80, .name = "", .ext = ""});
  const std::string image = Image(none.Image(Layout::JV3), "other.dsk");
  DosDisk formatted(shape);
  formatted.Entry(0, 0, {.status = 0x5E, .name = "DIR", .ext = "SYS", .records = 18, .extentBytes = Extents({Pair(17, 0, 3)})});
  const std::string empty = Image(formatted.Image(Layout::JV3), "empty.dsk");

  CliRun dir = Run({"dir", image});
  EXPECT_EQ(dir.status, 1);
  EXPECT_EQ(dir.err, "vorlip-cli: other.dsk: not listed: no directory of a known layout found: JV3, 40 tracks, 1 side, its sectors are 256 bytes\n");
  CliRun j = Run({"dir", "--json", image});
  EXPECT_EQ(j.status, 1);
  EXPECT_EQ(json::parse(j.out).at("outcome"), "no_directory");
  EXPECT_EQ(json::parse(j.out).at("error"), "no directory of a known layout found: JV3, 40 tracks, 1 side, its sectors are 256 bytes");
  EXPECT_EQ(json::parse(Run({"dir", "--json", "--all-entries", image}).out).at("outcome"), "listed");
  CliRun listed = Run({"dir", "--json", empty});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(json::parse(listed.out).at("outcome"), "listed");

  CliRun x = Run({"extract", "-o", "out", image, empty});
  EXPECT_EQ(x.status, 1);
  EXPECT_EQ(x.out,
            "other.dsk: not listed: no directory of a known layout found: JV3, 40 tracks, 1 side, its sectors are 256 bytes\n"
            "empty.dsk: listed 1, wrote 1, skipped 0, failed 0, into out/empty\n"
            "total: 2 images, 1 listed fully, 0 in part, 1 not listed; 1 file written, 0 skipped, 0 failed\n");
}

}  // namespace
}  // namespace vorlip::testing
