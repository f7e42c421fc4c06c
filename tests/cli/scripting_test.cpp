// vorlip-cli in scripts and by hand: entry names as users type them, one
// line per problem naming the image, several images per command, find,
// re-runs that find their files already there, and how much it prints.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_fixture.h"
#include "cli_images.h"

namespace vorlip::testing {
namespace {

using nlohmann::json;

// Splits at '\n' alone: a closing newline adds no empty element, so size() is the number of lines
// printed, and empty text gives an empty vector. A blank line in the middle counts as an empty
// string, and a '\r' would stay inside its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---------------------------------------------------------------- entry names

TEST_F(Cli, AnEntryIsNamedByIndexNameOrSaveNameInAnyCase) {
  const std::string good = Image(GoodJv1()), dups = Image(CollisionJv1(), "dups.dsk");
  // One of out and err is filled in each case. A filled err also sets the expected exit status to
  // 1, so a case needs no status of its own.
  struct Case {
    std::string image, entry;
    const char* out;  // the one line written, or "" when none
    const char* err;  // the one problem, or ""
  };
  // good lists EMPTY/, FILE/DAT and PROG/BAS as 0, 1 and 2, so "2" is its last index and "3" the
  // first one past the end. In dups, DUP/TXT fits entries 0 and 1 as spelled and stays ambiguous,
  // dup/txt fits one entry as spelled and is copied, and Dup.Txt fits none as spelled, so all
  // three are named.
  const Case cases[] = {
      {good, "2", "wrote ./PROG.BAS (2560 bytes)", ""},
      {good, "PROG/BAS", "wrote ./PROG.BAS (2560 bytes)", ""},
      {good, "prog/bas", "wrote ./PROG.BAS (2560 bytes)", ""},
      {good, "PROG.BAS", "wrote ./PROG.BAS (2560 bytes)", ""},
      {good, "Prog.bas", "wrote ./PROG.BAS (2560 bytes)", ""},
      {good, "empty", CliIsWindowsBuild() ? "wrote ./EMPTY_ (0 bytes)" : "wrote ./EMPTY. (0 bytes)", ""},
      {good, "prog/ba", "", "vorlip-cli: disk.dsk: there is no entry named prog/ba; did you mean PROG/BAS?"},
      {good, "fil.dat", "", "vorlip-cli: disk.dsk: there is no entry named fil.dat; did you mean FILE/DAT?"},
      {good, "PROG", "", "vorlip-cli: disk.dsk: there is no entry named PROG; did you mean PROG/BAS?"},
      {good, "zzzzzzzz/qqq", "", "vorlip-cli: disk.dsk: there is no entry named zzzzzzzz/qqq"},
      {good, "3", "", "vorlip-cli: disk.dsk: there is no entry 3 (the listing has 3 entries)"},
      // The case the entry has wins; in another case the name is two entries' and one's.
      {dups, "dup/txt", "wrote ./dup.txt (768 bytes)", ""},
      {dups, "Dup.Txt", "", "vorlip-cli: dups.dsk: Dup.Txt names several entries (0, 1, 2); give an index instead"},
      {dups, "DUP/TXT", "", "vorlip-cli: dups.dsk: DUP/TXT names several entries (0, 1); give an index instead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    CliRun r = Run({"copy", "--force", c.image, c.entry});
    EXPECT_EQ(r.status, *c.err ? 1 : 0);
    EXPECT_EQ(r.out, *c.out ? std::string(c.out) + "\n" : "");
    EXPECT_EQ(r.err, *c.err ? std::string(c.err) + "\n" : "");
    // Clears what the case wrote, so that the next one starts with the images alone. The .dsk
    // files must stay, since later cases read them again.
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() != ".dsk") fs::remove(e.path());
  }
}

// ---------------------------------------------------------------- one line per problem

TEST_F(Cli, EveryProblemIsOneLineThatNamesTheImage) {
  // The image is written as disk.dsk, the name that the commands and the expected lines use.
  struct Case {
    const char* what;
    Bytes image;  // empty: no file
    std::vector<std::string> lines;  // standard error of copy IMAGE 1
  };
  const Case cases[] = {
      {"not an image", Bytes{'N', 'O', 'T', ' ', 'A', ' ', 'D', 'I', 'S', 'K'},
       {"vorlip-cli: disk.dsk: Error: ** ERROR ** This file does not have an EMULATOR Disk format HEADER It may "
        "be a Disk file for use with a dedicated program"}},
      {"missing", {}, {"vorlip-cli: disk.dsk: not opened: No such file or directory"}},
      {"failing copy", AwkwardJv1(),
       {"vorlip-cli: disk.dsk: BAD/DAT not copied: extent on track 90, beyond the image's last track"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the "missing" case would still find the disk.dsk of the case before it. The
    // folder itself is made again because the commands run in it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (!c.image.empty()) Image(c.image);
    // The plain run comes first and the JSON run second, in the same folder. The branch below
    // looks at args[1], so --json has to stay the second argument.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"copy", "-o", "out", "disk.dsk", "1"},
          std::vector<std::string>{"copy", "--json", "-o", "out", "disk.dsk", "1"}}) {
      CliRun r = Run(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.find('\r'), std::string::npos);
      if (args[1] == "--json") {
        // The report says it all; standard error keeps only what the open said.
        const bool opened = c.image == AwkwardJv1();
        // An image that opened but failed to copy leaves standard error empty, its failure being
        // in the report. An image that did not open still prints its line there, and standard
        // output must parse as one JSON document even then.
        EXPECT_EQ(Lines(r.err), opened ? std::vector<std::string>{} : c.lines);
        const json report = json::parse(r.out);
        EXPECT_EQ(report.at("image"), "disk.dsk");
      } else {
        EXPECT_EQ(Lines(r.err), c.lines);
      }
    }
  }
  // Again over an existing file: no question, one line.
  CliRun again = Run({"copy", "-o", "out", "disk.dsk", "2"});
  // Works on the disk.dsk that the last case left, the AwkwardJv1 image, so that case has to stay
  // last. The loop copied only entry 1, so this run writes DUP.TXT for the first time and
  // succeeds.
  EXPECT_EQ(again.status, 0) << again.err;
  // Cutting the file to 5 bytes makes it differ from the entry. A file with the same bytes would
  // count as already there and give no line at all.
  fs::resize_file(dir_ / "out/DUP.TXT", 5);
  again = Run({"copy", "-o", "out", "disk.dsk", "2"});
  EXPECT_EQ(again.err, "vorlip-cli: disk.dsk: skipped DUP/TXT: out/DUP.TXT exists (--force overwrites it)\n");
}

// ---------------------------------------------------------------- many images

TEST_F(Cli, DirListsEveryImageUnderItsName) {
  const std::string good = Image(GoodJv1(), "good.dsk"), broken = Image(Bytes{'a', 'b', 'c'}, "broken.dsk");
  const std::string partial = Image(PartialJv3(), "partial.dsk");
  CliRun one = Run({"dir", good});
  CliRun r = Run({"dir", good, broken, partial});
  EXPECT_EQ(r.status, 1);
  CliRun last = Run({"dir", partial});
  // With several images each listing gets its name as a heading and a blank line between it and
  // the next, while a single image gets no heading. The expected text is put together from the
  // single runs, so it does not depend on the layout of a listing. broken.dsk leaves no heading
  // here, only its line on standard error.
  EXPECT_EQ(r.out, "good.dsk:\n" + one.out + "\npartial.dsk:\n" + last.out);
  EXPECT_EQ(r.err,
            "vorlip-cli: broken.dsk: not listed: not a disk image: too short for any header\n"
            "vorlip-cli: partial.dsk: the listing stopped at a directory sector that is missing or has no "
            "directory mark\n");

  CliRun j = Run({"dir", "--json", good, broken, partial});
  std::vector<std::string> lines = Lines(j.out);
  // Under --json the image that could not be listed has an object too, so there are three lines
  // where the plain run shows two listings.
  ASSERT_EQ(lines.size(), 3u) << j.out;
  const char* outcomes[] = {"listed", "silent_end", "partial_listing"};
  for (std::size_t i = 0; i < 3; ++i) {
    const json object = json::parse(lines[i]);
    EXPECT_EQ(object.at("image"), (std::vector<std::string>{good, broken, partial}[i]));
    EXPECT_EQ(object.at("outcome"), outcomes[i]);
  }
  EXPECT_EQ(json::parse(lines[1]).at("error"), "not a disk image: too short for any header");
  // The image is three bytes long, so a read at offset 6 is past its end. error has the same words
  // as standard error in the plain run; detail adds the cause below them.
  EXPECT_EQ(json::parse(lines[1]).at("detail"), "read past the end of diskbuf at offset 6");
}

TEST_F(Cli, FindNamesEveryEntryThatMatchesInEveryImage) {
  Image(GoodJv1(), "a.dsk");          // EMPTY/, FILE/DAT, PROG/BAS
  Image(SizesJv1(), "sub/b.dsk");     // CUT/DAT, FULL/DAT, NONE/DAT, PART/DAT
  Image(Bytes{'a', 'b', 'c'}, "sub/c.dsk");
  // status is 0 when something matched and 1 when nothing did, which lets a script test for a
  // match without reading the output.
  struct Case {
    std::string pattern;
    std::vector<std::string> images;
    const char* out;
    int status;
  };
  const std::vector<std::string> both = {"a.dsk", "sub/b.dsk"};
  const Case cases[] = {
      {"*.BAS", both, "a.dsk: PROG/BAS 2560\n", 0},
      {"file/*", both, "a.dsk: FILE/DAT 768\n", 0},
      {"?ULL.dat", both, "sub/b.dsk: FULL/DAT 768\n", 0},
      {"[cn]*", both, "sub/b.dsk: CUT/DAT 1802\nsub/b.dsk: NONE/DAT 0\n", 0},
      {"[!a-e]*/dat", both, "a.dsk: FILE/DAT 768\nsub/b.dsk: FULL/DAT 768\nsub/b.dsk: NONE/DAT 0\nsub/b.dsk: PART/DAT 612\n", 0},
      {"empty", both, "a.dsk: EMPTY/ 0\n", 0},
      {"*.CMD", both, "", 1},
      {"*", {"a.dsk"}, "a.dsk: EMPTY/ 0\na.dsk: FILE/DAT 768\na.dsk: PROG/BAS 2560\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> args = {"find", c.pattern};
    args.insert(args.end(), c.images.begin(), c.images.end());
    CliRun r = Run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    // Finding nothing is not a problem to report: the *.CMD case ends with status 1 and still
    // prints no message.
    EXPECT_EQ(r.err, "");
  }

  // -r takes the images under a folder; the broken one is named on standard error.
  CliRun r = Run({"find", "-r", "p*", "sub", "a.dsk"});
  // One match is enough for status 0, although sub/c.dsk could not be listed. The matches follow
  // the order of the arguments, sub before a.dsk.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "sub/b.dsk: PART/DAT 612\na.dsk: PROG/BAS 2560\n");
  EXPECT_EQ(r.err, "vorlip-cli: sub/c.dsk: not listed: not a disk image: too short for any header\n");
  CliRun folder = Run({"find", "p*", "sub"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "vorlip-cli: sub: not opened: it is a folder (-r takes the images under it)\n");

  CliRun j = Run({"find", "--json", "-r", "*/dat", "sub"});
  const std::vector<std::string> lines = Lines(j.out);
  ASSERT_EQ(lines.size(), 2u) << j.out;
  const json b = json::parse(lines[0]), c = json::parse(lines[1]);
  EXPECT_EQ(b.at("image"), "sub/b.dsk");
  EXPECT_EQ(b.at("matches").size(), 4u);
  // Compares the whole object, so a key added to a match fails here. PART/DAT is the fourth entry
  // of the image, hence index 3.
  EXPECT_EQ(b.at("matches").at(3), (json{{"index", 3}, {"name", "PART/DAT"}, {"size", 612}}));
  EXPECT_EQ(c.at("outcome"), "silent_end");
  EXPECT_EQ(c.at("error"), "not a disk image: too short for any header");
  // An image that cannot be listed still has a matches array, an empty one, so a reader can loop
  // over it without testing for the key.
  EXPECT_EQ(c.at("matches"), json::array());

  CliRun quiet = Run({"find", "-q", "*.BAS", "a.dsk"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
}

// ---------------------------------------------------------------- re-runs

TEST_F(Cli, ARunAgainFindsItsFilesAlreadyThere) {
  const std::string image = Image(GoodJv1());
  ASSERT_EQ(Run({"extract", "-o", "out", image}).status, 0);
  CliRun again = Run({"extract", "-o", "out", image});
  EXPECT_EQ(again.status, 0) << again.err;
  // Files already there with the same bytes are counted apart from written and skipped ones, and
  // they leave the exit status at 0.
  EXPECT_EQ(again.out,
            "disk.dsk: listed 3, wrote 0, already there 3, skipped 0, failed 0, into out/disk\n"
            "total: 1 image, 1 listed fully, 0 in part, 0 not listed; 0 files written, 3 already there, 0 "
            "skipped, 0 failed\n");
  EXPECT_EQ(again.err, "");

  // A file with other bytes is skipped, and that is a problem; --force replaces it.
  WriteFile((dir_ / "out/disk/PROG.BAS").string(), Bytes{'n', 'e', 'w'});
  CliRun changed = Run({"extract", "-o", "out", image});
  EXPECT_EQ(changed.status, 1);
  // The counts still add up to the listing: two unchanged files and one skipped make the 3 listed.
  EXPECT_EQ(Lines(changed.out).at(0), "disk.dsk: listed 3, wrote 0, already there 2, skipped 1, failed 0, into out/disk");
  EXPECT_EQ(changed.err, "vorlip-cli: disk.dsk: skipped PROG/BAS: out/disk/PROG.BAS exists (--force overwrites it)\n");
  EXPECT_EQ(Read("out/disk/PROG.BAS"), (Bytes{'n', 'e', 'w'}));
  CliRun forced = Run({"extract", "--force", "-v", "-o", "out", image});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // With -v the files come in listing order ahead of the summary, so index 2 is the third entry,
  // PROG/BAS.
  EXPECT_EQ(Lines(forced.out).at(2), "wrote out/disk/PROG.BAS (2560 bytes)");
  // Ten sectors of 256 bytes, patterns 60 to 69, make the 2560 bytes reported above.
  EXPECT_EQ(Read("out/disk/PROG.BAS"), Patterns(60, 69));

  // copy the same; its JSON counts them.
  CliRun copy = Run({"copy", "--json", "-o", "out/disk", image, "--all"});
  // Aims straight at the folder extract made. The forced run put PROG.BAS back, so all three files
  // match again and copy has nothing to write.
  EXPECT_EQ(copy.status, 0) << copy.err;
  const json report = json::parse(copy.out);
  EXPECT_EQ(report.at("already_there"), 3);
  EXPECT_EQ(report.at("written"), 0);
  EXPECT_EQ(report.at("files").at(1).at("result"), "already_there");
  // An entry already there still reports its size, though nothing was written for it.
  EXPECT_EQ(report.at("files").at(1).at("bytes"), 768);
}

TEST_F(Cli, CopyMakesAMissingOutputFolder) {
  const std::string image = Image(GoodJv1());
  // Neither new nor new/deeper exists yet, so both levels have to be made.
  CliRun r = Run({"copy", "-o", "new/deeper", image, "FILE/DAT"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote new/deeper/FILE.DAT (768 bytes)\n");
  EXPECT_EQ(Read("new/deeper/FILE.DAT"), Patterns(50, 52));
}

// ---------------------------------------------------------------- how much is printed

TEST_F(Cli, QuietPrintsOnlyProblemsAndVerboseEveryFile) {
  const std::string good = Image(GoodJv1()), awkward = Image(AwkwardJv1(), "awkward.dsk");
  // Only the numbers of lines are compared here; the wording is checked after the loop.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::size_t outLines, errLines;
  };
  // The cases run in order and share the folder q. The extract of good into q makes q/disk, which
  // the skipped file further down relies on. The -v case expects 3 + 1 + 1 lines: one for each
  // file written, the image's summary and the total.
  const Case cases[] = {
      {{"copy", "-q", "-o", "q", good, "--all"}, 0, 0, 0},
      {{"copy", "--quiet", "-o", "q", awkward, "BAD/DAT", "2"}, 1, 0, 1},
      {{"extract", "-q", "-o", "q", good}, 0, 0, 0},
      {{"extract", "-q", "-o", "q", awkward, "missing.dsk"}, 1, 0, 1},
      {{"extract", "-v", "-o", "v", good}, 0, 3 + 1 + 1, 0},
      {{"dir", "-q", good}, 0, 0, 0},
      {{"dir", "-q", good, "missing.dsk"}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    CliRun r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(Lines(r.out).size(), c.outLines) << r.out;
    EXPECT_EQ(Lines(r.err).size(), c.errLines) << r.err;
  }
  CliRun missing = Run({"extract", "-q", "-o", "q", "missing.dsk"});
  EXPECT_EQ(missing.err, "vorlip-cli: missing.dsk: not opened: No such file or directory\n");
  // A file skipped is a problem, and said.
  WriteFile((dir_ / "q/disk/PROG.BAS").string(), Bytes{'x'});
  // PROG.BAS now holds one byte instead of the entry's 2560, so the run must skip it and say so
  // even with -q.
  CliRun skipped = Run({"extract", "-q", "-o", "q", good});
  EXPECT_EQ(skipped.status, 1);
  EXPECT_EQ(skipped.out, "");
  EXPECT_EQ(skipped.err, "vorlip-cli: disk.dsk: skipped PROG/BAS: q/disk/PROG.BAS exists (--force overwrites it)\n");
}

}  // namespace
}  // namespace vorlip::testing

namespace vorlip::testing {
namespace {

// A pattern that cannot mean what was meant is a usage error that says why,
// not a search that silently matches nothing.
TEST_F(Cli, FindSaysWhatIsWrongWithAPattern) {
  const std::string image = Image(GoodJv1());
  // Positions in the messages count from 1: in PROG[/BAS the bracket follows four letters and is
  // character 5.
  const struct {
    const char* pattern;
    const char* said;
  } cases[] = {{"[", "the [ at character 1 of the pattern has no ] to close its set"},
               {"PROG[/BAS", "the [ at character 5 of the pattern has no ] to close its set"},
               {"", "the pattern is empty and matches no name"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const CliRun r = Run({"find", c.pattern, image});
    // Status 2 sets a bad pattern apart from one that is well formed but matches nothing, which
    // ends with 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Closed sets and a [ taken as itself still search.
  EXPECT_EQ(Run({"find", "[pf]*", image}).status, 0);
  // The program receives \[*, where the backslash makes the bracket an ordinary character. No name
  // in the image begins with one, so this ends as a search without a match, not as a usage error.
  EXPECT_EQ(Run({"find", "\\[*", image}).status, 1);
}

}  // namespace
}  // namespace vorlip::testing
