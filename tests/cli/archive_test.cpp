// vorlip-cli on whole archives: exact sizes and attributes, --exact,
// --json reports, names that collide, extract over many images, progress on
// a terminal, errors in plain words and the spellings of the options.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_fixture.h"
#include "cli_images.h"
#include "json_lines.h"
#include "testkit/layout48_disk.h"

namespace vorlip::testing {
namespace {

using nlohmann::json;

// The bytes come in by value, so the caller's copy stays whole. With n below the size this cuts:
// Head(Patterns(70, 72), 612) keeps 612 of three sectors' 768 bytes. An n above the size would pad
// with zeros instead of failing, so keep n within it.
Bytes Head(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

// Three bytes end before the header check does: the core reports a read past the end at offset 6,
// so this image fails before there is a listing or a folder.
const Bytes kTooShort = {'a', 'b', 'c'};

// ---------------------------------------------------------------- sizes

TEST_F(Cli, DirGivesExactSizesAndAttributes) {
  const std::string image = Image(SizesJv1());
  CliRun plain = Run({"dir", image});
  EXPECT_EQ(plain.status, 0);
  // A search rather than a comparison of the whole output leaves what dir prints around the table
  // free to change. The columns themselves are held to the exact spacing. Sizes are not records
  // times 256: PART has 3 records but 612 bytes, which is 2 x 256 + 100.
  EXPECT_NE(plain.out.find("Index  Name          Sector  Slot  Records      Size  Attr  Kind\n"
                           "    0  CUT/DAT          173     0        8      1802  --0   binary\n"
                           "    1  FULL/DAT         172     0        3       768  --0   binary\n"
                           "    2  NONE/DAT         172     2        0         0  --0   binary\n"
                           "    3  PART/DAT         172     1        3       612  SI5   binary\n"),
            std::string::npos)
      << plain.out;

  struct Want {
    const char* name;
    int records;
    long long size;
    bool system, invisible;
    int protection;
  };
  // The rows stand in the order of the listing, because the loop below pairs them with the entries
  // by position.
  const Want want[] = {{"CUT/DAT", 8, 1802, false, false, 0},
                       {"FULL/DAT", 3, 768, false, false, 0},
                       {"NONE/DAT", 0, 0, false, false, 0},
                       {"PART/DAT", 3, 612, true, true, 5}};
  CliRun j = Run({"dir", "--json", image});
  const json entries = json::parse(j.out).at("entries");
  // The count must stop the test when it is wrong, since the loop indexes want by the number of
  // entries found.
  ASSERT_EQ(entries.size(), std::size(want));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(entries[i].at("name"), want[i].name);
    EXPECT_EQ(entries[i].at("records"), want[i].records);
    EXPECT_EQ(entries[i].at("size"), want[i].size);
    EXPECT_EQ(entries[i].at("system"), want[i].system);
    EXPECT_EQ(entries[i].at("invisible"), want[i].invisible);
    EXPECT_EQ(entries[i].at("protection"), want[i].protection);
  }
}

// Three ways an entry's size can disagree with its sectors. CUT claims 1802 bytes but has five
// sectors (250 to 254), so 1280 is the limit in both modes. NONE claims 0 bytes yet occupies five
// sectors, and PART ends 612 bytes into its 768. Without --exact whole sectors are written; with
// it the entry's size counts, up to what the sectors hold.
TEST_F(Cli, ExactCutsEachFileAtItsSizeAndNeverPastItsSectors) {
  const std::string image = Image(SizesJv1());
  // Shared by both cases: --exact can shorten a file but has nothing to add when the sectors run
  // out first, so the message and the bytes are the same.
  const std::string cut = "wrote ./CUT.DAT (1280 bytes; the entry gives 1802 bytes, its sectors hold only 1280)\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
    Bytes part, none;
  };
  // Both cases pass --force because they write into the same folder, and the second has to replace
  // files that the first left with other lengths.
  const Case cases[] = {
      {{"copy", "--force", image, "--all"},
       cut + "wrote ./FULL.DAT (768 bytes)\nwrote ./NONE.DAT (1280 bytes)\nwrote ./PART.DAT (768 bytes)\n",
       Patterns(70, 72), Patterns(60, 64)},
      {{"copy", "--force", "--exact", image, "--all"},
       cut + "wrote ./FULL.DAT (768 bytes)\nwrote ./NONE.DAT (0 bytes)\nwrote ./PART.DAT (612 bytes)\n",
       Head(Patterns(70, 72), 612), {}},
  };
  for (const Case& c : cases) {
    // The third argument is the image in the first case and --exact in the second, which is enough
    // to tell the two apart in a failure.
    SCOPED_TRACE(c.args[2]);
    CliRun r = Run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(Read("CUT.DAT"), Patterns(250, 254));
    EXPECT_EQ(Read("FULL.DAT"), Patterns(50, 52));
    EXPECT_EQ(Read("NONE.DAT"), c.none);
    EXPECT_EQ(Read("PART.DAT"), c.part);
  }
}

// The 48-byte-entry layout: full sectors x 256 + the end-of-file byte; the
// copy gathers the sectors the file occupies.
TEST_F(Cli, ExactSizesOfFortyEightByteEntries) {
  // The sizes follow from fullSectors x 256 + endOfFile: FULL 2 x 256 = 512, PART 2 x 256 + 17 =
  // 529, NONE 0 and SHORT 9 x 256 + 5 = 2309. The first number given to Run48 times 18 is the
  // first pattern expected back: 2 gives 36, 3 gives 54 and 5 gives 90.
  Layout48Disk disk;
  disk.Entry(0, {.name = "FULL", .fullSectors = 2, .extentBytes = Run48(2, 0, 1)});
  disk.Entry(1, {.name = "PART", .fullSectors = 2, .endOfFile = 17, .extentBytes = Run48(3, 0, 1)});
  disk.Entry(2, {.name = "NONE", .extentBytes = Run48(4, 0, 1)});
  disk.Entry(3, {.name = "SHORT", .fullSectors = 9, .endOfFile = 5, .extentBytes = Run48(5, 0, 1)});
  const std::string image = Image(disk.Dmk());
  CliRun j = Run({"dir", "--json", image});
  const json entries = json::parse(j.out).at("entries");
  ASSERT_EQ(entries.size(), 4u) << j.out;
  // Listed by name, not by entry number: NONE is entry 2 but comes before PART, which is entry 1.
  const std::vector<std::pair<std::string, long long>> sizes = {
      {"FULL/DAT", 512}, {"NONE/DAT", 0}, {"PART/DAT", 529}, {"SHORT/DAT", 2309}};
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(entries[i].at("name"), sizes[i].first);
    EXPECT_EQ(entries[i].at("size"), sizes[i].second);
  }

  CliRun r = Run({"copy", "--exact", image, "--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  // SHORT claims more than it occupies: 2309 bytes against three sectors, 3 x 256 = 768. The copy
  // ends at the sectors and says so, and this still counts as success.
  EXPECT_NE(r.out.find("wrote ./SHORT.DAT (768 bytes; the entry gives 2309 bytes, its sectors hold only 768)"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Read("FULL.DAT"), Patterns(36, 37));
  // Two full sectors and the first 17 bytes of the third: 529 of the 768 bytes in patterns 54 to
  // 56.
  EXPECT_EQ(Read("PART.DAT"), Head(Patterns(54, 56), 529));
  EXPECT_EQ(Read("NONE.DAT"), Bytes{});
  EXPECT_EQ(Read("SHORT.DAT"), Patterns(90, 92));
}

// ---------------------------------------------------------------- copy --json, collisions

TEST_F(Cli, CopyJsonReportsEveryEntry) {
  const std::string image = Image(AwkwardJv1());
  // This is the save name of the entry ../../EV/IL, whose inner slashes become underscores. With
  // the file in place and no --force, that entry has to be skipped.
  WriteFile((dir_ / ".._.._EV.IL").string(), Bytes{'o', 'l', 'd'});
  CliRun r = Run({"copy", "--json", "--all-entries", image, "--all"});
  // One skipped and one failed entry make the status 1, although two files were written.
  EXPECT_EQ(r.status, 1);
  const json report = json::parse(r.out);
  // The outcome speaks of reading the directory, not of saving the files, so it stays "listed"
  // beside a failed file. The counts add up: 2 written + 1 skipped + 1 failed = 4 listed.
  EXPECT_EQ(report.at("outcome"), "listed");
  EXPECT_EQ(report.at("listed"), 4);
  EXPECT_EQ(report.at("passed_over"), 0);
  EXPECT_EQ(report.at("written"), 2);
  EXPECT_EQ(report.at("skipped"), 1);
  EXPECT_EQ(report.at("failed"), 1);
  // The last two fields are json rather than strings so that nullptr can stand for a JSON null,
  // which is expected where there was no rename or nothing to explain.
  struct Want {
    const char* name;
    const char* saveName;
    const char* result;
    int bytes;
    json renamedFrom;
    json reason;
  };
  // The two DUP/TXT entries keep the same name but need two files. The second is numbered ~2, and
  // renamed_from holds the save name it would have had. Entries that were not written report 0
  // bytes.
  const Want want[] = {
      {"../../EV/IL", ".._.._EV.IL", "skipped", 0, nullptr, "./.._.._EV.IL exists (--force overwrites it)"},
      {"BAD/DAT", "BAD.DAT", "failed", 0, nullptr, "extent on track 90, beyond the image's last track"},
      {"DUP/TXT", "DUP.TXT", "written", 256, nullptr, nullptr},
      {"DUP/TXT", "DUP~2.TXT", "written", 512, "DUP.TXT", nullptr},
  };
  const json files = report.at("files");
  ASSERT_EQ(files.size(), std::size(want));
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(files[i].at("index"), i);
    EXPECT_EQ(files[i].at("name"), want[i].name);
    EXPECT_EQ(files[i].at("save_name"), want[i].saveName);
    EXPECT_EQ(files[i].at("result"), want[i].result);
    EXPECT_EQ(files[i].at("bytes"), want[i].bytes);
    EXPECT_EQ(files[i].at("renamed_from"), want[i].renamedFrom);
    EXPECT_EQ(files[i].at("reason"), want[i].reason);
  }
  // Patterns 80 and 81 belong to the second DUP/TXT, so the numbered file holds its own entry's
  // 512 bytes and not those of the first.
  EXPECT_EQ(Read("DUP~2.TXT"), Patterns(80, 81));
}

// The image has three entries whose save names differ at most in case: DUP.TXT twice and dup.txt.
// They count as one name, because a file system that ignores case would hold them as one file.
TEST_F(Cli, CollidingNamesAreNumberedAndForceSparesTheRunsOwnFiles) {
  const std::string image = Image(CollisionJv1());
  // The first two save names are taken before the run, and dup~3.txt is left free, so one file can
  // be written without --force.
  for (const char* before : {"DUP.TXT", "DUP~2.TXT"}) WriteFile((dir_ / before).string(), Bytes{'o', 'l', 'd'});

  CliRun kept = Run({"copy", image, "--all"});
  EXPECT_EQ(kept.status, 1);
  // Numbers come from the entries of the run and not from files found on the disk. The second
  // entry stays DUP~2.TXT and is skipped because that file exists; it does not move on to ~3,
  // which belongs to the third entry.
  EXPECT_EQ(kept.out, "wrote ./dup~3.txt (768 bytes; renamed: an earlier entry is saved as dup.txt)\n");
  EXPECT_NE(kept.err.find("skipped DUP/TXT: ./DUP~2.TXT exists"), std::string::npos) << kept.err;
  EXPECT_EQ(Read("DUP.TXT"), (Bytes{'o', 'l', 'd'}));

  // Files that were there before the run are replaced; each entry still
  // gets a file of its own, so none overwrote another of the same run.
  CliRun forced = Run({"copy", "--force", image, "--all"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out,
            "wrote ./DUP.TXT (256 bytes)\n"
            "wrote ./DUP~2.TXT (512 bytes; renamed: an earlier entry is saved as DUP.TXT)\n"
            "wrote ./dup~3.txt (768 bytes; renamed: an earlier entry is saved as dup.txt)\n");
  EXPECT_EQ(Read("DUP.TXT"), Patterns(70, 70));
  EXPECT_EQ(Read("DUP~2.TXT"), Patterns(80, 81));
  EXPECT_EQ(Read("dup~3.txt"), Patterns(90, 92));
  // The whole tree is compared, so a stray file or a further number such as ~4 would fail here.
  EXPECT_EQ(Tree(), (std::set<std::string>{"disk.dsk", "DUP.TXT", "DUP~2.TXT", "dup~3.txt"}));
}

// ---------------------------------------------------------------- extract

TEST_F(Cli, ExtractWritesEachImageIntoItsOwnFolder) {
  // The names differ in the case of their extensions, and good.dsk and sub/GOOD.jv1 share a stem
  // but for case. Under -r the folders keep the extension and the path below the folder given, so
  // those two stay apart.
  Image(GoodJv1(), "archive/good.dsk");
  Image(NewdosDmk(), "archive/newdos.DMK");
  Image(kTooShort, "archive/broken.dsk");
  Image(SizesJv1(), "archive/sub/GOOD.jv1");
  Image(GoodJv1(), "archive/notes.txt");  // not an image by its name

  // One argument is a folder and one a file that is not there. Both kinds of failure, not listed
  // and not opened, are reported in their place while the other images are still extracted.
  CliRun r = Run({"extract", "-r", "-o", "out", "archive", "missing.dsk"});
  EXPECT_EQ(r.status, 1);
  // The five images are four found under the folder and the missing one. notes.txt is neither
  // counted nor mentioned. The nine files are 3 + 2 + 4.
  EXPECT_EQ(r.out,
            "archive/broken.dsk: not listed: not a disk image: too short for any header\n"
            "archive/good.dsk: listed 3, wrote 3, skipped 0, failed 0, into out/good.dsk\n"
            "archive/newdos.DMK: listed 2, wrote 2, skipped 0, failed 0, into out/newdos.DMK\n"
            "archive/sub/GOOD.jv1: listed 4, wrote 4, skipped 0, failed 0, into out/sub/GOOD.jv1\n"
            "missing.dsk: not opened: No such file or directory\n"
            "total: 5 images, 3 listed fully, 0 in part, 2 not listed; 9 files written, 0 skipped, 0 failed\n");
  EXPECT_EQ(r.err, "");
  // Tree() also gives the input images, so only paths that begin with "out" are kept for the
  // comparison.
  std::set<std::string> out;
  for (const std::string& p : Tree())
    if (p.rfind("out", 0) == 0) out.insert(p);
  // Windows drops a name's trailing dot, so the safe name ends in "_" there.
  const std::string empty = CliIsWindowsBuild() ? "out/good.dsk/EMPTY_" : "out/good.dsk/EMPTY.";
  // Folders are in the set too: broken.dsk and missing.dsk are absent from it, so an image that
  // could not be listed leaves no empty folder behind.
  EXPECT_EQ(out, (std::set<std::string>{"out", "out/good.dsk", empty, "out/good.dsk/FILE.DAT",
                                        "out/good.dsk/PROG.BAS", "out/newdos.DMK", "out/newdos.DMK/NOTES.TXT",
                                        "out/newdos.DMK/SYS.CMD", "out/sub", "out/sub/GOOD.jv1",
                                        "out/sub/GOOD.jv1/CUT.DAT", "out/sub/GOOD.jv1/FULL.DAT",
                                        "out/sub/GOOD.jv1/NONE.DAT", "out/sub/GOOD.jv1/PART.DAT"}));
  EXPECT_EQ(Read("out/good.dsk/PROG.BAS"), Patterns(60, 69));
  EXPECT_EQ(Read("out/sub/GOOD.jv1/FULL.DAT"), Patterns(50, 52));

  // Again: every file is there already with its bytes, and is kept.
  CliRun again = Run({"extract", "-o", "out", "-r", "archive"});
  // A file with the same bytes counts as "already there" and not as skipped, which makes a second
  // run without --force harmless to repeat.
  EXPECT_NE(again.out.find("archive/good.dsk: listed 3, wrote 0, already there 3, skipped 0, failed 0, into out/good.dsk\n"),
            std::string::npos)
      << again.out;
  // Into a folder of its own: "out/GOOD" would be "out/good" where names
  // ignore case.
  CliRun exact = Run({"extract", "--exact", "--force", "-o", "out3", "archive/sub/GOOD.jv1"});
  EXPECT_EQ(exact.status, 0) << exact.err;
  // An image named on the command line gets a folder without its extension, here GOOD, unlike the
  // out/sub/GOOD.jv1 that -r made above.
  EXPECT_EQ(Read("out3/GOOD/PART.DAT"), Head(Patterns(70, 72), 612));

  // Without -r a folder is an error of its own. It counts as one of the two images in the total,
  // and the next argument is still extracted.
  CliRun folder = Run({"extract", "-o", "out2", "archive", "archive/good.dsk"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.out,
            "archive: not opened: it is a folder (-r takes the images under it)\n"
            "archive/good.dsk: listed 3, wrote 3, skipped 0, failed 0, into out2/good\n"
            "total: 2 images, 1 listed fully, 0 in part, 1 not listed; 3 files written, 0 skipped, 0 failed\n");
}

// An image's folder name follows the rules of the save names, so that no
// file system merges two images' folders (and --force then replaces what
// the run wrote) or refuses the folder.
TEST_F(Cli, ExtractFolderNamesAreSafeAndNeverShared) {
  struct Case {
    std::string image, folder;
  };
  // Removing .dsk from "disk..dsk" leaves "disk.", whose trailing dot Windows would drop. Its
  // folder would then be the one of disk.dsk, so the dot becomes an underscore there.
  std::vector<Case> cases = {{"disk.dsk", "disk"}, {"disk..dsk", CliIsWindowsBuild() ? "disk_" : "disk."}};
  if (!CliIsWindowsBuild()) {  // names Windows cannot hold
    cases.push_back({"a?b|c.dsk", "a_b_c"});
    // CON names a device on Windows even with an extension after it, so the folder gets an
    // underscore in front.
    cases.push_back({"con.x.dsk", "_con.x"});
    // The bytes C2 9B are one character in UTF-8, the control character U+009B, so a single
    // underscore replaces the two bytes.
    cases.push_back({"c1\xC2\x9B.dsk", "c1_"});
  }
  std::vector<std::string> args = {"extract", "--force", "-o", "out"};
  // All the images go into one run with --force, the setting in which two images sharing a folder
  // would replace each other's files.
  for (const Case& c : cases) args.push_back(Image(GoodJv1(), c.image));
  CliRun r = Run(args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    EXPECT_NE(r.out.find(": listed 3, wrote 3, skipped 0, failed 0, into out/" + c.folder + "\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(Read("out/" + c.folder + "/PROG.BAS"), Patterns(60, 69));
  }
}

// --force replaces files that were there before the run, but never an
// image the run reads: here the first image's folder holds the second.
TEST_F(Cli, ExtractNeverReplacesAnImageOfTheRun) {
  // Kept aside so that the image can be compared byte for byte after the run.
  const Bytes second = SizesJv1();
  Image(GoodJv1(), "a.dsk");
  Image(second, "a/FILE.DAT");
  // With "-o ." the folder of a.dsk is ./a, and its entry FILE/DAT would be saved as a/FILE.DAT,
  // which is the second argument. That one save fails and the other two files are written.
  CliRun r = Run({"extract", "--force", "-o", ".", "a.dsk", "a/FILE.DAT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Read("a/FILE.DAT"), second);
  EXPECT_NE(r.out.find("a.dsk: listed 3, wrote 2, skipped 0, failed 1, into ./a\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("FILE/DAT not saved: an image of this run is never replaced"), std::string::npos) << r.err;
  // The second image is still read in full after the clash. Being named directly, it is taken
  // despite its .DAT extension, and its folder is the stem, FILE.
  EXPECT_EQ(Read("FILE/PART.DAT"), Patterns(70, 72));
}

// Two folders of the run that are one on the disk (here by a link made
// before the run): the second image takes a folder of its own, so that its
// files never replace the first's.
TEST_F(Cli, ExtractForceNeverReplacesWhatTheRunWrote) {
  if (CliIsWindowsBuild()) GTEST_SKIP() << "a link to a folder needs rights there";
  Image(GoodJv1(), "a.dsk");
  Image(GoodJv1(), "b.dsk");
  fs::create_directories(dir_ / "out/a");
  // The link's target is relative to the folder that holds it, so out/b leads to out/a, which
  // exists already when the run starts.
  fs::create_directory_symlink("a", dir_ / "out/b");
  CliRun r = Run({"extract", "--force", "-o", "out", "a.dsk", "b.dsk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("a.dsk: listed 3, wrote 3, skipped 0, failed 0, into out/a\n"), std::string::npos) << r.out;
  // The names a and b differ, so comparing names would not find this clash. The folder is numbered
  // as colliding files are, and all three files of b.dsk are written.
  EXPECT_NE(r.out.find("b.dsk: listed 3, wrote 3, skipped 0, failed 0, into out/b~2\n"), std::string::npos) << r.out;
}

// A link at an image's folder name that leads to the folder another image
// of the run makes (only the run makes it; the link points nowhere when the
// run starts): never followed, the second image takes the next name, with
// --force as without.  Files of the run found at their names on a file
// system that makes two names one are the save's tests' part.
TEST_F(Cli, ExtractNeverWritesThroughALinkToAnotherImagesFolder) {
  if (CliIsWindowsBuild()) GTEST_SKIP() << "a link to a folder needs rights there";
  Image(GoodJv1(), "a.dsk");
  Image(GoodJv1(), "b.dsk");
  ::setenv("VORLIP_CLI_WORKERS", "1", 1);
  // Here --json stands for a run without --force; its report also lets the test check the folder
  // that was chosen.
  for (const char* force : {"--force", "--json"}) {
    SCOPED_TRACE(force);
    // Each pass has to start without out/a, or the link made below would lead to a folder that
    // exists. Removing the tree takes the link itself away and does not follow it.
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    fs::create_directory_symlink("a", dir_ / "out/b");
    CliRun r = Run({"extract", force, "-o", "out", "a.dsk", "b.dsk"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Both folders must hold the full set: files missing from out/a or extra ones in it would mean
    // that the second image had been written through the link.
    for (const char* folder : {"out/a", "out/b~2"}) {
      std::set<std::string> files;
      for (const auto& e : fs::directory_iterator(dir_ / folder)) files.insert(e.path().filename().string());
      EXPECT_EQ(files, (std::set<std::string>{"EMPTY.", "FILE.DAT", "PROG.BAS"})) << folder;
    }
    EXPECT_EQ(Read("out/b~2/PROG.BAS"), Patterns(60, 69));
    if (std::string(force) == "--json") {
      EXPECT_EQ(JsonLines(r.out).at(1).at("folder"), "out/b~2");
    }
  }
  ::unsetenv("VORLIP_CLI_WORKERS");
}

TEST_F(Cli, ExtractJsonGivesOneObjectPerImageAndLine) {
  const std::string good = Image(GoodJv1(), "good.dsk"), partial = Image(PartialJv3(), "partial.dsk");
  const std::string broken = Image(kTooShort, "broken.dsk"), awkward = Image(AwkwardJv1(), "awkward.dsk");
  // The four images give one of each result: complete, listed in part, not listed, and listed with
  // a file that fails. The lines are expected in the order of the arguments.
  CliRun r = Run({"extract", "--json", "--all-entries", "-o", "out", good, partial, broken, awkward});
  EXPECT_EQ(r.status, 1);
  const std::vector<json> lines = JsonLines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0].at("image"), good);
  EXPECT_EQ(lines[0].at("outcome"), "listed");
  EXPECT_EQ(lines[0].at("folder"), "out/good");
  EXPECT_EQ(lines[0].at("written"), 3);
  EXPECT_EQ(lines[0].at("files").at(2).at("path"), "out/good/PROG.BAS");
  EXPECT_EQ(lines[1].at("outcome"), "partial_listing");
  EXPECT_EQ(lines[1].at("written"), 2);
  // For an image that cannot be listed, "error" is the sentence meant for the user and "detail" is
  // the core's own text. The folder is null, since none was made.
  EXPECT_EQ(lines[2].at("outcome"), "silent_end");
  EXPECT_EQ(lines[2].at("error"), "not a disk image: too short for any header");
  EXPECT_EQ(lines[2].at("detail"), "read past the end of diskbuf at offset 6");
  EXPECT_EQ(lines[2].at("reason"), "not a disk image: too short for any header");
  EXPECT_EQ(lines[2].at("folder"), nullptr);
  EXPECT_EQ(lines[3].at("failed"), 1);
  // Where the core's text is already plain, as for this extent, error and detail are the same. A
  // file that did not fail has a null detail, even the first one here.
  EXPECT_EQ(lines[3].at("files").at(1).at("error"), "extent on track 90, beyond the image's last track");
  EXPECT_EQ(lines[3].at("files").at(1).at("detail"), "extent on track 90, beyond the image's last track");
  EXPECT_EQ(lines[3].at("files").at(0).at("detail"), nullptr);
  EXPECT_EQ(r.err, "") << "the report says it all";
}

TEST_F(Cli, TheProgressLineIsShownOnlyOnATerminal) {
  Image(GoodJv1(), "a.dsk");
  Image(GoodJv1(), "b.dsk");
  CliRun terminal = RunOnTerminal({"extract", "-o", "out", "a.dsk", "b.dsk"});
  EXPECT_EQ(terminal.status, 0);
  // The carriage return goes back to the start of the line and ESC [K erases to its end, so a
  // short name leaves nothing of a longer one before it.
  EXPECT_NE(terminal.out.find("\r[1/2] a.dsk\033[K"), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find("\r[2/2] b.dsk\033[K"), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find("\r\033[Kb.dsk: listed 3"), std::string::npos) << "wiped before the result line";

  CliRun one = RunOnTerminal({"extract", "--force", "-o", "out", "a.dsk"});
  // With a single image there is nothing to count, so no progress line appears even on a terminal.
  EXPECT_EQ(one.out.find("[1/1]"), std::string::npos) << one.out;

  CliRun piped = Run({"extract", "--force", "-o", "out", "a.dsk", "b.dsk"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  // Piped output must hold plain lines: one carriage return in it would show that progress had
  // leaked into what another program reads.
  EXPECT_EQ(piped.out.find('\r'), std::string::npos);
}

// ---------------------------------------------------------------- errors and options

TEST_F(Cli, ErrorsNameTheFileAndSayWhy) {
  // The name ends like an image's, so the message has to come from what is found on the disk and
  // not from the extension.
  fs::create_directory(dir_ / "folder.dsk");
  struct Case {
    Bytes image;  // empty: no file written
    const char* name;
    const char* err;
    json error;   // the JSON error: the reason of err
    json detail;  // the JSON detail, as the core gives it
  };
  // The reasons are the core's text put in plain words where that is needed. "index 254 outside
  // trkstartsec (0 to 80)" becomes a track beyond the 81 that can be read, since 0 to 80 is 81
  // tracks. The system's "No such file or directory" passes unchanged.
  const Case cases[] = {
      {{}, "nothere.dsk", "vorlip-cli: nothere.dsk: not opened: No such file or directory\n",
       "No such file or directory", "No such file or directory"},
      {{}, "folder.dsk", "vorlip-cli: folder.dsk: not opened: it is a folder\n", "it is a folder", "not a regular file"},
      {{}, "bad\x1b[31m.dsk", "vorlip-cli: bad?[31m.dsk: not opened: No such file or directory\n",
       "No such file or directory", "No such file or directory"},
      {kTooShort, "short.dsk", "vorlip-cli: short.dsk: not listed: not a disk image: too short for any header\n",
       "not a disk image: too short for any header", "read past the end of diskbuf at offset 6"},
      {BadTrackDmk(), "track.dsk",
       "vorlip-cli: track.dsk: not listed: track 254 in a sector ID is beyond the 81 this program reads\n",
       "track 254 in a sector ID is beyond the 81 this program reads", "index 254 outside trkstartsec (0 to 80)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.image.empty()) Image(c.image, c.name);
    CliRun plain = Run({"dir", c.name});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.err, c.err);
    CliRun j = Run({"dir", "--json", c.name});
    const json object = json::parse(j.out);
    // The JSON gives the name back exactly, the escape character included, because JSON has its
    // own escapes for it. The "?" is for the plain messages.
    EXPECT_EQ(object.at("image"), c.name);
    EXPECT_EQ(object.at("error"), c.error);
    EXPECT_EQ(object.at("detail"), c.detail);
  }
}

// A word of the command line may be a file name the shell found: it is
// printed with its control characters masked, as names from images are.
TEST_F(Cli, UsageErrorsMaskControlCharacters) {
  // Just the escape byte turns into "?". The "[31m" after it is printable and stays, so the word
  // can still be recognised.
  EXPECT_EQ(Run({"dir", "--\x1b[31m"}).err, "vorlip-cli: unknown option --?[31m for dir (see vorlip-cli --help)\n");
  EXPECT_EQ(Run({"\x1b[31m"}).err, "vorlip-cli: unknown command ?[31m (see vorlip-cli --help)\n");
}

TEST_F(Cli, EverySpellingOfTheOptions) {
  // The leading dash makes the name look like an option, which is why the spellings below put "--"
  // before it.
  const std::string image = Image(GoodJv1(), "-disk.dsk");
  // The 1 is the index of FILE/DAT in the listing, between EMPTY at 0 and PROG/BAS at 2.
  const std::vector<std::vector<std::string>> spellings = {
      {"copy", "-o", "out", "--", image, "1"},
      {"copy", "-oout", "--", image, "1"},
      {"copy", "--output", "out", "--", image, "1"},
      {"copy", "--output=out", "--", image, "1"},
      {"copy", "--", image, "1", "-o", "out"},  // after --, nothing is an option: "-o" is an ENTRY
  };
  for (std::size_t i = 0; i < spellings.size(); ++i) {
    SCOPED_TRACE(i);
    // A FILE.DAT left by the spelling before would make the last case fail, as it expects the
    // folder to stay empty of it.
    fs::remove_all(dir_ / "out");
    fs::create_directory(dir_ / "out");
    CliRun r = Run(spellings[i]);
    const bool last = i + 1 == spellings.size();
    EXPECT_EQ(r.status, last ? 1 : 0) << r.err;
    EXPECT_EQ(fs::exists(dir_ / "out/FILE.DAT"), !last);
  }
  CliRun extract = Run({"extract", "--output=x", "--", image});
  EXPECT_EQ(extract.status, 0) << extract.err;
  // The image's folder keeps the dash of its name; only the extension is removed.
  EXPECT_EQ(Read("x/-disk/FILE.DAT"), Patterns(50, 52));
}

}  // namespace
}  // namespace vorlip::testing
