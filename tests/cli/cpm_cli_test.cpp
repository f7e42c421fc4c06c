// CP/M disks through the command line, checked by an independent reader:
// cpmtools (cpmcp, with a diskdefs file the test writes) copies every
// user's files out of the same disk, and vorlip-cli copy --all must write
// the same names, users and bytes, from every container.  cpmtools reads
// the dump, and through libdsk the JV3 and IMD files of the shapes libdsk
// numbers as they are recorded (sectors from 1).  cpmtools 2.23 with
// libdsk 1.5 reads no disk of one side of 80 tracks of 10 sectors of 512
// bytes (an abort on the dump, missing address marks on the JV3 file):
// that one disk is held to the files the builder wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "cli_fixture.h"
#include "testkit/cpm_disk.h"

namespace vorlip::testing {
namespace {

bool HaveCpmtools() { return std::system("command -v cpmcp >/dev/null 2>&1 && command -v cpmls >/dev/null 2>&1") == 0; }

std::string Upper(std::string t) {
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return t;
}

// Every file below `folder`, by its path relative to it, upper case.
std::map<std::string, Bytes> Files(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  if (!fs::exists(folder)) return files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[Upper(fs::relative(e.path(), folder).string())] = ReadFile(e.path().string());
  return files;
}

class CpmCli : public Cli {
 protected:
  // cpmtools' copy of every user's files of `image` (libdsk type `type`, ""
  // for a dump), laid out as vorlip-cli lays them out: user 0 in the folder,
  // user N in USERN/.
  std::map<std::string, Bytes> ByCpmtools(const SampleCpmDisk& d, const std::string& image, const std::string& type) {
    const fs::path into = dir_ / ("cpmtools-" + image);
    std::map<std::string, Bytes> all;
    for (int user = 0; user < 16; ++user) {
      const fs::path folder = into / ("u" + std::to_string(user));
      fs::create_directories(folder);
      const std::string command = "cd '" + dir_.string() + "' && cpmcp -f " + d.name + (type.empty() ? "" : " -T " + type) +
                                  " '" + image + "' '" + std::to_string(user) + ":*' '" + folder.string() + "/' 2>/dev/null";
      if (std::system(command.c_str()) != 0) continue;  // no file of that user
      for (auto& [name, bytes] : Files(folder)) all[(user ? "USER" + std::to_string(user) + "/" : "") + name] = bytes;
    }
    return all;
  }

  std::map<std::string, Bytes> ByVorlip(const std::string& image) {
    const CliRun r = Run({"copy", "--all", "-q", "-o", "out-" + image, image});
    EXPECT_EQ(r.status, 0) << r.err;
    return Files(dir_ / ("out-" + image));
  }
};

TEST_F(CpmCli, EveryBuiltDiskCopiesTheFilesCpmtoolsReadsFromIt) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools (cpmls, cpmcp) is not installed: the CP/M disks are not checked against it";
  std::ofstream defs(dir_ / "diskdefs");
  for (const SampleCpmDisk& d : SampleCpmDisks()) defs << CpmDiskdef(d.recipe, d.name);
  defs.close();
  for (const SampleCpmDisk& d : SampleCpmDisks()) {
    SCOPED_TRACE(d.name);
    const std::string dump = Image(CpmToDump(BuildCpmSectors(d.recipe, true)), d.name + ".dsk");
    const std::string jv3 = Image(CpmToJv3(BuildCpmSectors(d.recipe)), d.name + ".jv3");
    const std::string dmk = Image(CpmToDmk(BuildCpmSectors(d.recipe)), d.name + ".dmk");
    const std::string imd = Image(CpmToImd(BuildCpmSectors(d.recipe)), d.name + ".imd");
    const bool libdskNumbers = d.recipe.p.firstId == 1;
    std::map<std::string, Bytes> truth = ByCpmtools(d, dump, "");
    const bool unreadable = d.recipe.p.sides == 1 && d.recipe.p.cylinders == 80 && d.recipe.p.sectorSize == 512;
    if (unreadable)
      for (const CpmFileRecipe& f : d.recipe.files)
        truth[(f.user ? "USER" + std::to_string(f.user) + "/" : "") + f.name + (f.type.empty() ? "" : "." + f.type)] =
            CpmRecords(f);
    ASSERT_EQ(truth.size(), d.recipe.files.size());
    if (libdskNumbers && !unreadable) {
      EXPECT_EQ(ByCpmtools(d, jv3, "jv3"), truth);
      EXPECT_EQ(ByCpmtools(d, imd, "imd"), truth);
    }
    for (const std::string& image : {dump, jv3, dmk, imd}) {
      SCOPED_TRACE(image);
      EXPECT_EQ(ByVorlip(image), truth);
    }
  }
}

TEST_F(CpmCli, ListsUsersAndNamesEntriesByUser) {
  const SampleCpmDisk d = SampleCpmDisks().front();
  const std::string image = Image(CpmToJv3(BuildCpmSectors(d.recipe)), "cpm.jv3");
  const CliRun dir = Run({"dir", image});
  EXPECT_EQ(dir.status, 0);
  EXPECT_NE(dir.out.find("CP/M"), std::string::npos);
  EXPECT_NE(dir.out.find("Index  User  Name          Records      Size  Attr  Kind\n"), std::string::npos);
  EXPECT_NE(dir.out.find("    0     1  README/TXT          6       768  ---   text\n"), std::string::npos) << dir.out;
  EXPECT_NE(dir.out.find("    2     0  BIG/DAT           313     40064  R--   binary\n"), std::string::npos) << dir.out;

  const CliRun json = Run({"dir", "--json", image});
  EXPECT_NE(json.out.find("\"layout\": \"cpm\", \"parameters\": {\"shape\": \"512 \xC3\x97 10 \xC3\x97 2, 2 KiB blocks, 192 entries, 4 system tracks\""),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"name\": \"README/TXT\", \"sector\": 0"), std::string::npos);
  EXPECT_NE(json.out.find("\"user\": 1,"), std::string::npos);
  EXPECT_NE(json.out.find("\"reading\": \"cpm\""), std::string::npos);

  // Without a user the name is user 0's; with one, that user's.
  EXPECT_EQ(Run({"copy", "-q", "-o", "a", image, "README.TXT"}).status, 0);
  EXPECT_EQ(Read("a/README.TXT").size(), 3072u);
  EXPECT_EQ(Run({"copy", "-q", "-o", "b", image, "1:README.TXT"}).status, 0);
  EXPECT_EQ(Read("b/user1/README.TXT").size(), 768u);
  EXPECT_EQ(Run({"copy", "-q", "-o", "c", image, "3:tool/com"}).status, 0);
  EXPECT_EQ(Read("c/user3/TOOL.COM").size(), 5120u);
  const CliRun wrong = Run({"copy", "-o", "d", image, "2:README.TXT"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("there is no entry named 2:README.TXT"), std::string::npos) << wrong.err;

  // A user folder that is a link is never followed (a link to a folder
  // needs rights on Windows, and the Windows build sees it as a folder).
  if (CliIsWindowsBuild()) return;
  fs::create_directories(dir_ / "e");
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "e" / "user1");
  const CliRun linked = Run({"copy", "-o", "e", image, "1:README.TXT"});
  EXPECT_EQ(linked.status, 1);
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
}

}  // namespace
}  // namespace vorlip::testing
