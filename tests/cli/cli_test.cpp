// vorlip-cli as a script sees it: the built binary run as a process on
// images built in code, its standard output, standard error, exit status and
// the files it leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_images.h"
#include "commands/commands.h"
#include "run_cli.h"
#include "testkit/fake_window.h"
#include "testkit/layout48_disk.h"
#include "testkit/other_tools_dmk.h"

namespace vorlip::testing {
namespace {

namespace fs = std::filesystem;

// Lets file contents be compared with a string literal, so a failure prints readable text.
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// ---------------------------------------------------------------- dir

TEST_F(Cli, DirPrintsTypeSummaryAndOneRowPerEntry) {
  // Image() returns the name relative to the test folder, where the program also runs, so the
  // output holds no temporary path. The index follows the sorted names, not the slots: EMPTY/ in
  // sector 173 comes before FILE/DAT in 172.
  CliRun r = Run({"dir", Image(GoodJv1())});
  EXPECT_EQ(r.status, 0);
  // Compared as a whole, so column widths and the order of lines are part of what is checked. With
  // no end-of-file byte set, a size is records times 256: 3 gives 768.
  EXPECT_EQ(r.out,
            "JV1\n"
            " 40 Track   S/Density  S/Sided  Sec/Cyl. = 10 ( 10 * 1)   Spg = 5\n"
            "Index  Name          Sector  Slot  Records      Size  Attr  Kind\n"
            "    0  EMPTY/           173     5        0         0  --0   empty\n"
            "    1  FILE/DAT         172     0        3       768  --0   binary\n"
            "    2  PROG/BAS         172     2       10      2560  --0   binary\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Cli, DirJsonHasTheDocumentedShape) {
  CliRun r = Run({"dir", "--json", Image(GoodJv1())});
  EXPECT_EQ(r.status, 0);
  // The text is compared unparsed, which fixes key order and spacing as well as values. "text"
  // keeps the padded form, 8 characters of name, a blank and 3 of extension, while "name" drops
  // the padding.
  EXPECT_EQ(r.out,
            "{\"image\": \"disk.dsk\", \"type\": \"JV1\", "
            "\"summary\": \" 40 Track   S/Density  S/Sided  Sec/Cyl. = 10 ( 10 * 1)   Spg = 5\", "
            "\"newdos80\": false, \"entry_size\": 32, \"entries\": ["
            "{\"index\": 0, \"text\": \"EMPTY       \", \"name\": \"EMPTY/\", \"sector\": 173, \"slot\": 5, "
            "\"records\": 0, \"size\": 0, \"system\": false, \"invisible\": false, \"protection\": 0, \"kind\": \"empty\", "
            "\"entry\": \"file\", \"damaged\": 0}, "
            "{\"index\": 1, \"text\": \"FILE     DAT\", \"name\": \"FILE/DAT\", \"sector\": 172, \"slot\": 0, "
            "\"records\": 3, \"size\": 768, \"system\": false, \"invisible\": false, \"protection\": 0, \"kind\": \"binary\", "
            "\"entry\": \"file\", \"damaged\": 0}, "
            "{\"index\": 2, \"text\": \"PROG     BAS\", \"name\": \"PROG/BAS\", \"sector\": 172, \"slot\": 2, "
            "\"records\": 10, \"size\": 2560, \"system\": false, \"invisible\": false, \"protection\": 0, \"kind\": \"binary\", "
            "\"entry\": \"file\", \"damaged\": 0}], \"damaged\": [], "
            "\"reading\": \"standard\", "
            "\"messages\": [], \"outcome\": \"listed\", \"error\": null, \"detail\": null}\n");
}

// A directory of 48-byte entries: the layout by its entry size, and the
// record count as the sectors each file occupies.
TEST_F(Cli, DirNamesTheLayoutOfFortyEightByteEntries) {
  // The record count is the size rounded up to sectors: 529 bytes are two full sectors and 17
  // bytes more, hence 3, and 1280 bytes are exactly 5.
  const std::string image = Image(SampleLayout48Disk().Dmk());
  CliRun j = Run({"dir", "--json", image});
  EXPECT_EQ(j.status, 0);
  EXPECT_NE(j.out.find("\"newdos80\": false, \"entry_size\": 48, \"entries\": ["), std::string::npos) << j.out;
  EXPECT_NE(j.out.find("\"name\": \"TEXT/TXT\", \"sector\": 308, \"slot\": 1, \"records\": 3, \"size\": 529, "),
            std::string::npos)
      << j.out;
  EXPECT_NE(j.out.find("\"name\": \"PROG/CMD\", \"sector\": 308, \"slot\": 0, \"records\": 5, \"size\": 1280, "),
            std::string::npos)
      << j.out;

  CliRun plain = Run({"dir", image});
  EXPECT_NE(plain.out.find(" 40 Track   D/Density  S/Sided  Sec/Cyl. = 18 ( 18 * 1)   Spg = 3\n"), std::string::npos)
      << plain.out;
  // 39 records and 9828 bytes agree the same way: 38 * 256 + 100. Sector 308 is 17 * 18 + 2, the
  // first that holds entries.
  EXPECT_NE(plain.out.find("    2  MANY/DAT         308     3       39      9828  --0   binary\n"), std::string::npos) << plain.out;
  EXPECT_NE(plain.out.find("    4  SYSTEM/SYS       309     0        1       256  S-5   text\n"), std::string::npos) << plain.out;
}

// A DMK file of another tool: the reading that listed it, what its rules
// changed, and a copy of a file by those rules.
TEST_F(Cli, DirNamesTheReadingAndCopyFollowsIt) {
  // The kind is picked by name. A name that is not found leaves the default-constructed disk, so a
  // renamed kind shows up as failures further down and not in this loop.
  OtherToolsDisk kind;
  for (auto& k : OtherToolsDisks())
    if (k.name == "mixed-density-newdos") kind = k;
  const std::string image = Image(kind.image);
  CliRun j = Run({"dir", "--json", image});
  EXPECT_EQ(j.status, 0);
  EXPECT_NE(j.out.find("], \"reading\": \"dmk-other-tools\", \"messages\": []"), std::string::npos) << j.out;
  // The list of changes is given only on request: without --verbose the key is missing, not empty.
  EXPECT_EQ(j.out.find("\"changes\""), std::string::npos) << j.out;

  CliRun v = Run({"dir", "--json", "--verbose", image});
  EXPECT_NE(v.out.find("\"reading\": \"dmk-other-tools\", \"changes\": [\"doubled-ids\", \"numbering-by-record\", "
                       "\"density-from-pointers\", \"newdos-lumps-from-track\"], \"messages\": []"),
            std::string::npos)
      << v.out;
  // In the plain form the reading goes to standard error, so the table on standard output stays
  // the same for scripts. An image read the standard way gets the short line with no list of
  // rules.
  CliRun plain = Run({"dir", "--verbose", image});
  EXPECT_EQ(plain.err,
            "vorlip-cli: " + image +
                ": dmk-other-tools reading; rules that changed something: doubled-ids, numbering-by-record, "
                "density-from-pointers, newdos-lumps-from-track\n");
  EXPECT_EQ(Run({"dir", "--verbose", Image(GoodJv1(), "jv1.dsk")}).err, "vorlip-cli: jv1.dsk: standard reading\n");

  CliRun copy = Run({"copy", "-o", ".", image, "NEWB/DAT"});
  EXPECT_EQ(copy.status, 0) << copy.err;
  // files[1] is taken to be NEWB/DAT; the index depends on the order in the test kit's list.
  EXPECT_EQ(ReadFile((dir_ / "NEWB.DAT").string()), kind.files[1].data);
}

// The rows and the summary are what the window itself is given.
TEST_F(Cli, DirShowsWhatTheWindowDraws) {
  // The same image goes through OpenCommand in this process and through the built program. The
  // expected output is put together from what the fake window recorded, so a change that reaches
  // one side only makes the test fail.
  const std::string image = Image(NewdosDmk());
  FakeWindow window;
  // The answer has to be queued before OpenCommand runs, because that is where the file dialog
  // takes it. It is a full path, as this process does not run in the test folder.
  window.dialogAnswers.push_back((dir_ / image).string());
  State s;
  ASSERT_EQ(OpenCommand(s, window).outcome, OpenOutcome::Listed);
  // An assertion that ends the test, since the lines below index the printed texts.
  ASSERT_EQ(window.Printed().size(), 2u);
  ASSERT_EQ(window.Printed()[1], "Newdos/80");

  CliRun r = Run({"dir", image});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "DMK\n" + window.Printed()[0] +
                       "\nNewdos/80\n"
                       "Index  Name          Sector  Slot  Records      Size  Attr  Kind\n"
                       "    0  NOTES/TXT        615     6        7      1792  --0   binary\n"
                       "    1  SYS/CMD          614     0        4      1024  --0   binary\n");

  CliRun j = Run({"dir", "--json", image});
  EXPECT_NE(j.out.find("\"summary\": \"" + window.Printed()[0] + "\", \"newdos80\": true,"), std::string::npos)
      << j.out;
}

TEST_F(Cli, TextsFromTheImageAreLatin1) {
  // The name fills its 8 bytes with C4, B, a quote, a backslash, 01, C and two blanks. Each output
  // treats them in its own way: JSON escapes them, the table shows a question mark for control
  // bytes, and the saved name takes underscores.
  const std::string image = Image(Latin1Jv3());
  // Its one record is not a file's: listed as it is when asked for.
  CliRun j = Run({"dir", "--json", "--all-entries", image});
  EXPECT_EQ(j.status, 0);
  // C4 -> U+00C4, E9 -> U+00E9; quote, backslash and control characters escaped.
  EXPECT_NE(j.out.find("\"text\": \"\xC3\x84" "B\\\"\\\\\\u0001C   \xC3\xA9X\\u007f\", "
                       "\"name\": \"\xC3\x84" "B\\\"\\\\\\u0001C/\xC3\xA9X\\u007f\""),
            std::string::npos)
      << j.out;

  EXPECT_NE(j.out.find("\"entry\": \"implausible\""), std::string::npos) << j.out;
  // On a terminal no control byte of the image gets through.
  CliRun plain = Run({"dir", "--all-entries", image});
  EXPECT_NE(plain.out.find("    0  \xC3\x84" "B\"\\?C/\xC3\xA9X?"), std::string::npos) << plain.out;
  // The cast matters: where char is signed, the UTF-8 bytes of the accented letters would be
  // negative and fail the comparison.
  for (char c : plain.out) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);

  // copy gets no --all-entries here, yet an entry that is not plausibly a file can still be copied
  // by its index.
  CliRun copy = Run({"copy", "-o", "out", image, "0"});
  EXPECT_EQ(copy.status, 0) << copy.err;
  std::vector<fs::path> written;
  for (const auto& e : fs::directory_iterator(dir_ / "out")) written.push_back(e.path());
  // The folder is listed and not probed for one name, so an extra file would be noticed as well.
  ASSERT_EQ(written.size(), 1u);
  // The quote, the backslash and 01 become three underscores and 7F a fourth. The padding blanks
  // before the extension are dropped.
  EXPECT_EQ(written[0].filename().string(), "\xC3\x84" "B___C.\xC3\xA9X_");
  EXPECT_EQ(ReadFile(written[0].string()), Patterns(50, 51));
}

// One way an open can end, with what both forms of dir must then give. The status and the standard
// error text are shared by the JSON and the plain run.
struct OutcomeCase {
  const char* what;
  Bytes image;  // empty: no file at all
  const char* tail;  // the JSON from "messages" on (for "no header", from "outcome" on)
  int status;
  const char* err;   // standard error, exactly
};

TEST_F(Cli, EveryOutcomeOfTheOpenCommand) {
  // With this option the builder makes a DMK that is marked as a real disk, which the open command
  // refuses.
  DmkOptions realDisk;
  realDisk.realDiskSignature = true;
  // The doubled backslashes stand for the two characters of a JSON escape, as this text is matched
  // against raw JSON. On standard error the same message appears on one line, its line breaks and
  // runs of blanks folded into single blanks.
  const std::string noHeader = "** ERROR **\\n This file does not have an EMULATOR Disk format HEADER\\n"
                               "    It may be a Disk file for use with a dedicated program";
  // A partial listing counts as success with a warning, so its status is 0 although standard error
  // is not empty. The cases that list nothing give 1.
  const std::vector<OutcomeCase> cases = {
      {"listed", GoodJv1(), "\"messages\": [], \"outcome\": \"listed\", \"error\": null, \"detail\": null}\n", 0,
       ""},
      {"partial", PartialJv3(),
       "\"messages\": [], \"outcome\": \"partial_listing\", \"error\": null, \"detail\": null}\n", 0,
       "vorlip-cli: disk.dsk: the listing stopped at a directory sector that is missing or has no directory "
       "mark\n"},
      {"real disk", ToDmk(StandardDisk(DiskShape{}), realDisk),
       "\"messages\": [{\"title\": \"Error\", \"text\": \"** ERROR **  This file is a DMK type REAL disk format,"
       "\\n                     used to access REAL Disks\"}], \"outcome\": \"rejected\", "
       "\"error\": \"a DMK image of a real disk, which holds no disk data to read\", \"detail\": null}\n",
       1,
       "vorlip-cli: disk.dsk: Error: ** ERROR ** This file is a DMK type REAL disk format, "
       "used to access REAL Disks\n"},
      {"no header", Bytes{'N', 'O', 'T', ' ', 'A', ' ', 'D', 'I', 'S', 'K'},
       nullptr, 1,
       "vorlip-cli: disk.dsk: Error: ** ERROR ** This file does not have an EMULATOR Disk format HEADER "
       "It may be a Disk file for use with a dedicated program\n"},
      {"open error", Bytes{},
       "\"messages\": [{\"title\": \"Text Editor\", \"text\": \"Error encountered while trying to open file, "
       "please retry.\"}], \"outcome\": \"open_error\", \"error\": \"No such file or directory\", "
       "\"detail\": \"No such file or directory\"}\n",
       1, "vorlip-cli: disk.dsk: not opened: No such file or directory\n"},
      {"too short", Bytes{0x00},
       "\"messages\": [], \"outcome\": \"silent_end\", \"error\": \"not a disk image: too short for any header\", "
       "\"detail\": \"read past the end of diskbuf at offset 2\"}\n",
       1, "vorlip-cli: disk.dsk: not listed: not a disk image: too short for any header\n"},
      {"no third sector", NoThirdSectorJv3(),
       "\"messages\": [], \"outcome\": \"silent_end\", "
       "\"error\": \"no sector 2 on track 0, side 0, for the Newdos/80 marker\", "
       "\"detail\": \"no sector 2 on track 0, side 0, for the Newdos/80 marker\"}\n",
       1,
       "vorlip-cli: disk.dsk: not listed: no sector 2 on track 0, side 0, for the Newdos/80 marker\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one file name. Without the removal, the open error case, which writes no
    // file, would find the image of the case before it.
    fs::remove(dir_ / "disk.dsk");
    if (!c.image.empty()) Image(c.image);
    CliRun j = Run({"dir", "--json", "disk.dsk"});
    EXPECT_EQ(j.status, c.status);
    std::string tail = c.tail ? c.tail
                              : "\"messages\": [{\"title\": \"Error\", \"text\": \"" + noHeader +
                                    "\"}], \"outcome\": \"rejected\", "
                                    "\"error\": \"not a disk image: it has no header of JV1, JV3 or DMK\", \"detail\": null}\n";
    // Guards the subtraction below: output shorter than the tail would make the unsigned position
    // wrap and substr throw.
    ASSERT_GE(j.out.size(), tail.size());
    EXPECT_EQ(j.out.substr(j.out.size() - tail.size()), tail);
    EXPECT_EQ(j.err, c.err);
    // A container the analysis recognised is named.
    if (c.status != 0) {
      // NoThirdSectorJv3 fails after its container is known, so the type is still given. The other
      // failing cases have null there.
      const std::string type = c.image == NoThirdSectorJv3() ? "\"JV3\"" : "null";
      EXPECT_EQ(j.out.rfind("{\"image\": \"disk.dsk\", \"type\": " + type + ", \"summary\": null, \"newdos80\": false, \"entry_size\": null, \"entries\": [], ", 0), 0u)
          << j.out;
    }

    // The plain run must leave standard output empty on failure, where the JSON run still prints a
    // complete object with null and empty fields.
    CliRun plain = Run({"dir", "disk.dsk"});
    EXPECT_EQ(plain.status, c.status);
    EXPECT_EQ(plain.err, c.err);
    if (c.status != 0) {
      EXPECT_EQ(plain.out, "");
    }
  }
}

TEST_F(Cli, PartialListingShowsTheEntriesBeforeTheStop) {
  // The missing mark is on sector 174. Entries in 172 and 173 come before it and are shown; THREE
  // in 175 comes after it and must not appear, although its own sector is intact.
  CliRun r = Run({"dir", Image(PartialJv3())});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("    0  ONE/DAT          172     0        1       256  --0   text\n"
                       "    1  TWO/DAT          173     4        1       256  --0   text\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("THREE"), std::string::npos);
}

// ---------------------------------------------------------------- copy

TEST_F(Cli, CopyByIndexAndByName) {
  // An index and a name may be mixed in one command. Index 1 is FILE/DAT by its place in the
  // sorted listing, not by its slot, which is 0.
  const std::string image = Image(GoodJv1());
  fs::create_directory(dir_ / "out");
  CliRun r = Run({"copy", "-o", "out", image, "1", "PROG/BAS"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote out/FILE.DAT (768 bytes)\nwrote out/PROG.BAS (2560 bytes)\n");
  EXPECT_EQ(r.err, "");
  // Patterns takes first and last sector inclusive, so 50 to 52 are the three records of FILE/DAT.
  // Matching contents show that the extent was followed to the right sectors, which the byte count
  // alone would not.
  EXPECT_EQ(ReadFile((dir_ / "out/FILE.DAT").string()), Patterns(50, 52));
  EXPECT_EQ(ReadFile((dir_ / "out/PROG.BAS").string()), Patterns(60, 69));
  // The whole tree is compared, so a leftover temporary file would fail the test too.
  EXPECT_EQ(Tree(), (std::set<std::string>{"disk.dsk", "out", "out/FILE.DAT", "out/PROG.BAS"}));
}

TEST_F(Cli, CopyAllWritesEveryEntryAndLeavesTheImageAlone) {
  const Bytes bytes = GoodJv1();
  const std::string image = Image(bytes);
  // No -o is given, so the copies land beside the image itself. That is why its bytes are read
  // back at the end.
  CliRun r = Run({"copy", image, "--all"});
  // Windows drops a name's trailing point, so there the point is replaced.
  const std::string empty = CliIsWindowsBuild() ? "EMPTY_" : "EMPTY.";
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote ./" + empty + " (0 bytes)\nwrote ./FILE.DAT (768 bytes)\nwrote ./PROG.BAS (2560 bytes)\n");
  EXPECT_EQ(Tree(), (std::set<std::string>{"disk.dsk", empty, "FILE.DAT", "PROG.BAS"}));
  // An entry without records still gives a file, of zero bytes.
  EXPECT_EQ(ReadFile((dir_ / empty).string()), Bytes{});
  EXPECT_EQ(ReadFile((dir_ / "PROG.BAS").string()), Patterns(60, 69));
  EXPECT_EQ(ReadFile((dir_ / image).string()), bytes);
}

TEST_F(Cli, AnExistingFileIsSkippedUnlessForced) {
  const std::string image = Image(GoodJv1());
  WriteFile((dir_ / "FILE.DAT").string(), Bytes{'o', 'l', 'd'});

  // A skipped entry does not stop the run: PROG/BAS is still written, and the status 1 records
  // that something was left out.
  CliRun skipped = Run({"copy", image, "FILE/DAT", "PROG/BAS"});
  EXPECT_EQ(skipped.status, 1);
  EXPECT_EQ(skipped.out, "wrote ./PROG.BAS (2560 bytes)\n");
  EXPECT_EQ(skipped.err, "vorlip-cli: disk.dsk: skipped FILE/DAT: ./FILE.DAT exists (--force overwrites it)\n");
  // The three bytes show that the old file was neither replaced nor truncated before the skip.
  EXPECT_EQ(Text(ReadFile((dir_ / "FILE.DAT").string())), "old");

  CliRun forced = Run({"copy", "--force", image, "FILE/DAT"});
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(forced.out, "wrote ./FILE.DAT (768 bytes)\n");
  EXPECT_EQ(forced.err, "");
  EXPECT_EQ(ReadFile((dir_ / "FILE.DAT").string()), Patterns(50, 52));
}

TEST_F(Cli, ANameThatSeveralEntriesShowAsksForAnIndex) {
  const std::string image = Image(AwkwardJv1());
  // The name matches two entries and the program picks neither. The message gives the indices to
  // choose from, and the tree shows that nothing was written.
  CliRun r = Run({"copy", image, "DUP/TXT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorlip-cli: disk.dsk: DUP/TXT names several entries (2, 3); give an index instead\n");
  EXPECT_EQ(Tree(), std::set<std::string>{"disk.dsk"});

  // Index 3 is the DUP/TXT of two records in sectors 80 and 81. A wrong pick would give the
  // one-sector copy from 70.
  CliRun second = Run({"copy", image, "3"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(ReadFile((dir_ / "DUP.TXT").string()), Patterns(80, 81));
}

TEST_F(Cli, EntriesThatNameNothingCopyNothing) {
  const std::string image = Image(GoodJv1());
  // The listing has indices 0 to 2, so 3 is the first beyond it. The other spellings are a name
  // cut short, one with a blank for the slash and one without its extension; none may match
  // FILE/DAT loosely.
  for (const char* entry : {"3", "99999999", "NOPE/DAT", "FILE/DA", "FILE DAT", "FILE"}) {
    SCOPED_TRACE(entry);
    // The valid index 1 comes first and still nothing is written: one operand that names nothing
    // stops the command before the first copy.
    CliRun r = Run({"copy", image, "1", entry});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("there is no entry"), std::string::npos) << r.err;
    EXPECT_EQ(Tree(), std::set<std::string>{"disk.dsk"});
  }
}

TEST_F(Cli, ASaveNameCannotLeaveTheFolder) {
  const std::string image = Image(AwkwardJv1());
  // Two levels deep, so that a save name followed literally, out/inner/../../EV.IL, would land in
  // the test folder itself, where Tree() would show it.
  fs::create_directories(dir_ / "out/inner");
  // The entry is asked for by name and by index, as both must lead to the same cleaned name. The
  // second round finds the first one's file, hence --force.
  for (const char* entry : {"../../EV/IL", "0"}) {
    SCOPED_TRACE(entry);
    CliRun r = Run({"copy", "--force", "-o", "out/inner", image, entry});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "wrote out/inner/.._.._EV.IL (256 bytes)\n");
    EXPECT_EQ(Tree(), (std::set<std::string>{"disk.dsk", "out", "out/inner", "out/inner/.._.._EV.IL"}));
  }
  EXPECT_EQ(ReadFile((dir_ / "out/inner/.._.._EV.IL").string()), Patterns(90, 90));
}

TEST_F(Cli, AFileThatCannotBeReadIsReportedAndNotWritten) {
  const std::string image = Image(AwkwardJv1());
  // BAD/DAT fails on its extent while index 2 is still copied. One unreadable entry costs the
  // status, not the rest of the run, and leaves no empty file behind.
  CliRun r = Run({"copy", image, "BAD/DAT", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "wrote ./DUP.TXT (256 bytes)\n");
  EXPECT_EQ(r.err, "vorlip-cli: disk.dsk: BAD/DAT not copied: extent on track 90, beyond the image's last track\n");
  EXPECT_EQ(Tree(), (std::set<std::string>{"disk.dsk", "DUP.TXT"}));
}

TEST_F(Cli, ARecordCountAbove32767IsListedAsStoredButNotCopied) {
  Bytes bytes = GoodJv1();
  // JV1 stores sectors one after another without a header, so logical sector 172 starts at 172 *
  // 256, and FILE/DAT is its slot 0. The count is stored low byte first: 0x9C40 is 40000, shown
  // with a size of 40000 * 256 = 10240000.
  bytes[172 * 256 + 20] = 0x40;  // FILE/DAT: 40000 records
  bytes[172 * 256 + 21] = 0x9C;
  const std::string image = Image(bytes);
  // More records than the disk holds: not a file, shown when asked.
  CliRun dir = Run({"dir", "--all-entries", image});
  EXPECT_NE(dir.out.find("    1  FILE/DAT         172     0    40000  10240000  --0   ?\n"), std::string::npos) << dir.out;
  // Naming the entry reaches the reader even though the default listing leaves it out, so the
  // refusal comes from the record limit and not from a failed lookup.
  CliRun copy = Run({"copy", image, "FILE/DAT"});
  EXPECT_EQ(copy.status, 1);
  EXPECT_NE(copy.err.find("FILE/DAT not copied: record count beyond 32767"), std::string::npos) << copy.err;
}

TEST_F(Cli, AFailedSaveIsReported) {
  const std::string image = Image(GoodJv1());
  fs::create_directory(dir_ / "FILE.DAT");  // a folder where the file should go
  // --force overwrites files but does not remove a folder; the last check confirms that it is
  // still there.
  CliRun r = Run({"copy", "--force", image, "FILE/DAT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "vorlip-cli: disk.dsk: FILE/DAT not saved: ./FILE.DAT is a folder\n");
  EXPECT_TRUE(fs::is_directory(dir_ / "FILE.DAT"));
}

TEST_F(Cli, CopyFromAnImageThatIsNotListedFails) {
  // An image that is not recognised makes copy print the same message as dir, and no entry is
  // looked up.
  Image(Bytes{'N', 'O', 'T', ' ', 'A', ' ', 'D', 'I', 'S', 'K'});
  CliRun r = Run({"copy", "disk.dsk", "--all"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("vorlip-cli: disk.dsk: Error: ** ERROR ** ", 0), 0u) << r.err;

  // A good image takes the same name, so that the failure below can come from the folder alone.
  // The target lies under a regular file, where no folder can be made.
  Image(GoodJv1());
  WriteFile((dir_ / "file").string(), Bytes{});
  CliRun noFolder = Run({"copy", "-o", "file/sub", "disk.dsk", "--all"});
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_EQ(noFolder.err.rfind("vorlip-cli: file/sub is not a folder and cannot be made one: ", 0), 0u) << noFolder.err;
  // 17 is the length of the expected ending with its line break. The text between the two checked
  // parts is the reason, which may be worded differently from one system to another.
  EXPECT_EQ(noFolder.err.substr(noFolder.err.size() - 17), "; nothing copied\n") << noFolder.err;
  EXPECT_EQ(Tree(), (std::set<std::string>{"disk.dsk", "file"}));
}

// Entries that share their data could fill a disk: a multi-file copy stops
// once it has written more than 64 times the image's size.
TEST_F(Cli, CopyingStopsAtSixtyFourTimesTheImageUnlessTold) {
  // The limit is looked at between files, so the total may pass it by part of a file. After 77
  // copies 7569408 bytes are written, still below 7634944; the 78th brings 7667712, and 128 - 78 =
  // 50 entries remain.
  const std::string image = Image(SharedDataJv3(128));  // 119296 bytes; 128 x 98304 written in all
  fs::create_directory(dir_ / "out");
  CliRun r = Run({"copy", "-o", "out", image, "--all"});
  EXPECT_EQ(r.status, 1);
  // 78 files are the first to pass 64 x 119296 = 7634944 bytes.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 78);
  EXPECT_EQ(r.err,
            "vorlip-cli: disk.dsk: stopped before 50 more entries: the copies wrote 7667712 bytes, more than 64 times the "
            "image's 119296 (--no-output-limit lifts this limit)\n");

  // --force is needed because the first run left 78 of these files in the folder; without it they
  // would be skipped and the status would be 1.
  CliRun all = Run({"copy", "--no-output-limit", "--force", "-o", "out", image, "--all"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 128);
  EXPECT_EQ(ReadFile((dir_ / "out/SHARE127.DAT").string()).size(), 98304u);
}

TEST_F(Cli, AnImageAbove32MiBIsNotOpenedAndTheReasonNamed) {
  const std::string image = Image({});
  std::error_code ec;
  // The file is made empty and then extended, so nothing near its full size has to be built in
  // memory or written. 33 << 20 is the 34603008 in the message. A file system that refuses the
  // size skips the test.
  fs::resize_file(dir_ / image, 33u << 20, ec);  // sparse
  if (ec) GTEST_SKIP() << ec.message();
  CliRun r = Run({"dir", image});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "vorlip-cli: disk.dsk: not opened: the file is 34603008 bytes long, more than the 32 MiB an image can be\n");
}

// The window copies the entries of a listing that a run-time failure cut
// short; so does copy, and dir counts it as listed in part (exit status 0).
TEST_F(Cli, CopyTakesTheEntriesOfACutListing) {
  Bytes cut = GoodJv1();
  // Sector 172 is whole and 173 keeps 10 of its 256 bytes. EMPTY/ in slot 5 of 173 is lost, so
  // FILE/DAT moves from index 1 to index 0 in this listing.
  cut.resize(173 * 256 + 10);  // the image ends inside the second directory sector
  const std::string image = Image(cut);
  CliRun listed = Run({"dir", image});
  EXPECT_EQ(listed.status, 0) << "listed in part";
  EXPECT_NE(listed.out.find("    0  FILE/DAT         172     0        3       768  --0   binary\n"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.err.rfind("vorlip-cli: disk.dsk: the listing ended early: ", 0), 0u) << listed.err;

  // The index belongs to the cut listing, not to that of the full image. FILE/DAT's data in
  // sectors 50 to 52 lies well before the cut, so the copy is complete.
  CliRun r = Run({"copy", image, "0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote ./FILE.DAT (768 bytes)\n");
  EXPECT_EQ(ReadFile((dir_ / "FILE.DAT").string()), Patterns(50, 52));
}

// Paths in the lines copy prints pass the filter the listing uses: no
// control character and no format character of a folder's name reaches the
// terminal.
TEST_F(Cli, PrintedPathsCarryNoControlCharacters) {
  const std::string image = Image(GoodJv1());
  // ESC, U+009B and a lone 0x9B byte; Windows names hold neither C0
  // controls nor bytes that are not UTF-8, so there U+009B stands alone.
  // Then the right-to-left override, a zero-width space and the byte-order
  // mark, which would print as nothing or turn the rest of the line round.
  const bool windows = CliIsWindowsBuild();
  const std::string format = "\xE2\x80\xAE" "x" "\xE2\x80\x8B" "\xEF\xBB\xBF";
  const std::string folder = (windows ? "o\xC2\x9B[2J" : "o\x1b[2J\xC2\x9B\x9B") + format;
  // One question mark stands for one character, not one byte: the two bytes of U+009B give one, as
  // do the three of the right-to-left override. A lone byte that is not valid UTF-8 gives one of
  // its own. Letters and brackets stay.
  const std::string printed = (windows ? "o?[2J" : "o?[2J??") + std::string("?x??");
  fs::create_directory(dir_ / folder);
  CliRun r = Run({"copy", "-o", folder, image, "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "wrote " + printed + "/FILE.DAT (768 bytes)\n");
  WriteFile((dir_ / folder / "FILE.DAT").string(), Bytes{'o', 'l', 'd'});
  // Run again without --force, so that the path appears in the skip message on standard error. The
  // first run covers standard output.
  CliRun again = Run({"copy", "-o", folder, image, "1"});
  EXPECT_EQ(again.err, "vorlip-cli: disk.dsk: skipped FILE/DAT: " + printed + "/FILE.DAT exists (--force overwrites it)\n");
}

// ---------------------------------------------------------------- usage

TEST_F(Cli, UsageErrorsExitWithTwoAndAHint) {
  const std::string image = Image(GoodJv1());
  // These cover an unknown command or option, options that belong to another command, missing
  // operands or option values, and pairs that exclude one another such as -q with -v or --all with
  // an entry.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"list", image},
      {"dir"},
      {"dir", "--force", image},
      {"dir", "--jsn", image},
      {"copy", image},
      {"copy", image, "--all", "1"},
      {"copy", "--all"},
      {"copy", image, "--all", "-o"},
      {"copy", "-r", image, "--all"},
      {"dir", "-o", "out", image},
      {"extract", "--all", image},
      {"extract", "-o"},
      {"extract", "--output="},
      {"extract", "--json"},
      {"help", "list"},
      {"help", "dir", "copy"},
      {"find", "*"},
      {"find"},
      {"find", "--force", "*", image},
      {"dir", "-q", "-v", image},
  };
  for (const auto& args : cases) {
    std::string shown;
    // Names the failing case in the trace, as the cases have no titles of their own.
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    CliRun r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("vorlip-cli: ", 0), 0u) << r.err;
    // The first line break must also be the last character, which makes the message exactly one
    // line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_NE(r.err.find("(see vorlip-cli --help)"), std::string::npos) << r.err;
  }
  // Checked after the whole loop: a command line refused for its usage must not have copied
  // anything first, not even where it names a valid image.
  EXPECT_EQ(Tree(), std::set<std::string>{"disk.dsk"});
}

TEST_F(Cli, HelpAndVersion) {
  const std::string all = "Usage: vorlip-cli [OPTION...] COMMAND [OPTION...] OPERAND...\n";
  const std::string dir = "Usage: vorlip-cli dir [-r] [-q] [-v] [--json] [--all-entries] [--strict] IMAGE...\n\n";
  const std::string copy =
      "Usage: vorlip-cli copy [-o DIR] [-q] [-v] [--force] [--exact] [--text] [--trim] [--json] [--no-output-limit] "
      "[--all-entries] [--strict] [--salvage] IMAGE (--all | ENTRY...)\n\n";
  const std::string extract =
      "Usage: vorlip-cli extract [-o DIR] [-r] [-q] [-v] [--force] [--exact] [--text] [--trim] [--json] "
      "[--no-output-limit] [--all-entries] [--strict] [--salvage] IMAGE...\n\n";
  const std::string find = "Usage: vorlip-cli find [-r] [-q] [--json] PATTERN IMAGE...\n\n";
  const std::string help = "Usage: vorlip-cli help [COMMAND] | --help | -V, --version\n\n";
  // Each command is paired with the start of its help text; what follows the usage line is left
  // free to change. Help also wins when operands are present, so "x" and "a.dsk" need not exist.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--help"}, all},       {{"-h"}, all},           {{"help"}, all},
      {{"help", "dir"}, dir},  {{"dir", "-h"}, dir},    {{"dir", "x", "--help"}, dir},
      {{"copy", "--help"}, copy}, {{"help", "copy"}, copy},
      {{"help", "view"}, "Usage: vorlip-cli view [--as auto|basic|map|text|hex] [--json] IMAGE ENTRY\n\n"},
      {{"audit", "-h"}, "Usage: vorlip-cli audit [-r] [--json | --csv] [--files] IMAGE...\n\n"},
      {{"extract", "-h"}, extract}, {{"help", "extract"}, extract}, {{"extract", "a.dsk", "--help", "b.dsk"}, extract},
      {{"find", "-h"}, find}, {{"help", "find"}, find}, {{"help", "help"}, help},
  };
  for (const auto& [args, start] : cases) {
    SCOPED_TRACE(args.back());
    CliRun r = Run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(start, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(Tree(), std::set<std::string>{}) << "help copies nothing";
  for (const char* spelling : {"--version", "-V"}) {
    CliRun v = Run({spelling});
    EXPECT_EQ(v.status, 0);
    // The first line is compared with kVersion and not with a literal, so a new version number
    // needs no change here.
    EXPECT_EQ(v.out.substr(0, v.out.find('\n') + 1), std::string("vorlip-cli ") + kVersion + "\n");
    EXPECT_NE(v.out.find("\ncontainers: JV1, JV3, DMK, IMD, HFE, headerless sector dumps\n"), std::string::npos) << v.out;
    EXPECT_NE(v.out.find("\narchives: "), std::string::npos) << v.out;
  }
}

// An image given after "--" may look like an option.
TEST_F(Cli, DoubleDashEndsTheOptions) {
  // --json stands before the double dash and still counts as an option; the name after it is taken
  // as the image in spite of its leading dash.
  Image(GoodJv1(), "-disk.dsk");
  CliRun r = Run({"dir", "--json", "--", "-disk.dsk"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"outcome\": \"listed\""), std::string::npos);
}

}  // namespace
}  // namespace vorlip::testing
