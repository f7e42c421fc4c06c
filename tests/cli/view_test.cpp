// vorlip-cli view, and the kinds dir gives, on a disk holding one file of
// each kind.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_images.h"
#include "run_cli.h"
#include "testkit/archive_builder.h"
#include "testkit/content_files.h"

namespace vorlip::testing {
namespace {

using nlohmann::json;

const char* const kListing =
    "10 CLS\n"
    "20 PRINT \"HELLO\"\n"
    "30 IF A=1 THEN 20 ELSE 40\n"
    "40 ' BOX \\x80\\x81\n"
    "50 DATA 1,\"A:B\",3:PRINT 1\n";

TEST_F(Cli, ViewJsonGivesEachKindItsStructure) {
  const std::string image = Image(KindsJv1());
  const json program = json::parse(Run({"view", "--json", image, "PROG/BAS"}).out);
  EXPECT_EQ(program["kind"], "basic");
  EXPECT_EQ(program["size"], 256);
  EXPECT_EQ(program["error"], nullptr);
  ASSERT_EQ(program["lines"].size(), 5u);
  // A braced list of string-and-value pairs becomes a JSON object, so this compares both members
  // at once and fails on an extra one.
  EXPECT_EQ(program["lines"][1], json({{"number", 20}, {"text", "PRINT \"HELLO\""}}));
  EXPECT_EQ(program["lines"][3], json({{"number", 40}, {"text", "' BOX \\x80\\x81"}}));
  // Number, space, text and newline put back together must give the plain listing, which ties the
  // JSON form to what view prints without --json.
  std::string listing;
  for (const json& line : program["lines"])
    listing += std::to_string(line["number"].get<int>()) + " " + line["text"].get<std::string>() + "\n";
  EXPECT_EQ(listing, kListing);

  const json module = json::parse(Run({"view", "--json", image, "PROG/CMD"}).out);
  EXPECT_EQ(module["kind"], "load-module");
  EXPECT_EQ(module["name"], "PROG01");
  // Blocks are given as recorded, not joined: 20992 + 254 = 21246, so the first two touch. The
  // plain view merges such neighbours into one load line, 5200-53FB with 508 bytes in 2 records.
  EXPECT_EQ(module["blocks"], json::parse(R"([{"address": 20992, "length": 254}, {"address": 21246, "length": 254},
                                                {"address": 28672, "length": 16}])"));
  EXPECT_EQ(module["entry"], 20992);
  // The module stops at 548, inside its third 256-byte sector, while size counts all three, 768.
  // The same 548 is where copy --trim cuts this file.
  EXPECT_EQ(module["end"], 548);
  EXPECT_EQ(module["size"], 768);
  EXPECT_EQ(module["error"], nullptr);

  const json text = json::parse(Run({"view", "--json", image, "NOTES/TXT"}).out);
  EXPECT_EQ(text["kind"], "text");
  EXPECT_EQ(text["text"], "FIRST LINE\nSECOND LINE\n");
  EXPECT_EQ(text["error"], nullptr);

  const json binary = json::parse(Run({"view", "--json", image, "DUMP/BIN"}).out);
  EXPECT_EQ(binary["kind"], "binary");
  // 307 is 133 hex, the offset that closes the dump below. It is the file's own length, not the
  // 512 bytes of the two sectors it takes up.
  EXPECT_EQ(binary["size"], 307);
  // rfind with position 0 can match only at the start, so this is a test of the dump's first
  // bytes.
  EXPECT_EQ(binary["text"].get<std::string>().rfind("00000000  f3 31 00 70 cd c9 01 00", 0), 0u) << binary;
  EXPECT_TRUE(binary["text"].get<std::string>().ends_with("\n00000133\n")) << binary;

  // A name without an extension keeps its slash; the entry is asked for as EMPTY/.
  const json empty = json::parse(Run({"view", "--json", image, "EMPTY/"}).out);
  EXPECT_EQ(empty["kind"], "empty");
  EXPECT_EQ(empty["size"], 0);

  // A program cut inside a line: the lines before it, the cut line as far
  // as it goes, and why it stopped.
  CliRun cutRun = Run({"view", "--json", image, "CUT/BAS"});
  // Status 1 goes with a complete JSON object: what could be read is still printed, so a caller
  // must look at both.
  EXPECT_EQ(cutRun.status, 1);
  const json cut = json::parse(cutRun.out);
  EXPECT_EQ(cut["lines"].size(), 3u) << cut;
  EXPECT_EQ(cut["end"], nullptr);
  EXPECT_NE(cut["error"].get<std::string>().find("inside line 30"), std::string::npos) << cut;
}

TEST_F(Cli, ViewPrintsTheReadableFormByKindOrAsAsked) {
  const std::string image = Image(KindsJv1());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string errHas;
  } cases[] = {
      {{"PROG/BAS"}, 0, kListing, ""},
      {{"--as", "text", "NOTES/TXT"}, 0, "FIRST LINE\nSECOND LINE\n", ""},
      {{"PROG/CMD"}, 0,
       "name   PROG01\nload   5200-53FB  508 bytes in 2 records\nload   7000-700F  16 bytes\nentry  5200\n"
       "end    548 of 768 bytes\n",
       ""},
      {{"--as=hex", "EMPTY/"}, 0, "", ""},
      {{"--as", "basic", "NOTES/TXT"}, 1, "", "vorlip-cli: disk.dsk: NOTES/TXT: the program does not start with the byte FF"},
      {{"CUT/BAS"}, 1, "10 CLS\n20 PRINT \"HELLO\"\n30 IF" + std::string(230, '!') + "\n",
       "vorlip-cli: disk.dsk: CUT/BAS: the program ends at offset 256 inside line 30"},
      {{"NOPE/BAS"}, 1, "", "vorlip-cli: disk.dsk: there is no entry named NOPE/BAS"},
  };
  for (const Case& c : cases) {
    // view OPTIONS... IMAGE ENTRY
    std::vector<std::string> args{"view"};
    // Everything but the last argument is copied here; the next line adds the image and then the
    // entry, the order the command expects.
    args.insert(args.end(), c.args.begin(), c.args.end() - 1);
    args.insert(args.end(), {image, c.args.back()});
    SCOPED_TRACE(c.args.back());
    CliRun r = Run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    // An empty errHas demands a silent error stream, not merely any text; otherwise a part of the
    // message is enough.
    if (c.errHas.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
  }
  // Usage errors.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"view", image}, {"view", "--as", "listing", image, "PROG/BAS"}, {"view", image, "PROG/BAS", "PROG/CMD"}}) {
    // No entry, an unknown --as form and one entry too many: each is refused with 2, apart from
    // the 1 given when a well-formed request fails.
    CliRun r = Run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// An image inside an archive is viewed as dir and copy name it; whatever
// stops the view before the file is read, --json still gives one object.
TEST_F(Cli, ViewTakesArchivedImagesAndAlwaysGivesOneObject) {
  // A build that reads no archives (the Windows cross build) refuses them.
  const bool readsArchives = Run({"--version"}).out.find("\narchives: none") == std::string::npos;
  // Both sides are needed: the test must be able to build an archive and the program to read one.
  // Otherwise this part is passed over and the rest still runs.
  if (CanBuildArchives() && readsArchives) {
    // Two images are packed so that the archive's name alone is ambiguous; with ARCHIVE/INNER one
    // is chosen, without it the view must ask for it.
    Image(BuildArchive(ArchiveKind::Zip, {{"kinds.dsk", KindsJv1()}, {"other.dsk", KindsJv1()}}), "disks.zip");
    CliRun inner = Run({"view", "disks.zip/kinds.dsk", "PROG/BAS"});
    EXPECT_EQ(inner.status, 0) << inner.err;
    EXPECT_EQ(inner.out, kListing);
    CliRun several = Run({"view", "--json", "disks.zip", "PROG/BAS"});
    EXPECT_EQ(several.status, 1);
    EXPECT_NE(json::parse(several.out)["error"].get<std::string>().find("name one as ARCHIVE/INNER"),
              std::string::npos);
  }
  const std::string image = Image(KindsJv1());
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"view", "--json", "nothere.dsk", "PROG/BAS"}, {"view", "--json", image, "NOPE/BAS"}}) {
    CliRun r = Run(args);
    EXPECT_EQ(r.status, 1);
    const json j = json::parse(r.out);
    // The kind is null because no file was reached, and the reason appears both in the JSON and on
    // the error stream.
    EXPECT_EQ(j["kind"], nullptr);
    EXPECT_TRUE(j["error"].is_string()) << j;
    EXPECT_NE(r.err, "");
  }
}

// The kind by structure: dir and view agree on each file, decided on the
// bytes a copy writes; a text with 8D line ends and 00-padded sector tails
// reads as its lines in view and copy --text.
TEST_F(Cli, DirAndViewTellKindsByStructure) {
  const std::string image = Image(StructureKindsJv1());
  // DOWN/BAS is expected as binary, which shows that the extension does not decide the kind.
  const std::map<std::string, std::string> expected = {
      {"DIR/SYS", "binary"}, {"DOWN/BAS", "binary"}, {"LOAD/CMD", "load-module"}, {"STORY/TXT", "text"}};
  std::map<std::string, std::string> listed, viewed;
  const json listing = json::parse(Run({"dir", "--json", image}).out);
  // Every listed entry goes in, so the comparison below also fails if dir lists a file that is not
  // expected. The viewed map takes its names from expected and can differ only in the kinds.
  for (const json& e : listing["entries"]) listed[e["name"]] = e["kind"];
  for (const auto& [name, kind] : expected) viewed[name] = json::parse(Run({"view", "--json", image, name}).out)["kind"];
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(viewed, expected);
  EXPECT_NE(Run({"view", image, "LOAD/CMD"}).out.find("PROG01"), std::string::npos);
  const std::string story = "ONCE UPON A TIME\nTHERE WAS A DISK.\nTHE END\n";
  CliRun view = Run({"view", image, "STORY/TXT"});
  EXPECT_EQ(view.status, 0) << view.err;
  EXPECT_EQ(view.out, story);
  CliRun copied = Run({"copy", "--text", "-o", ".", image, "STORY/TXT"});
  EXPECT_EQ(copied.status, 0) << copied.err;
  // STORY/TXT is written as STORY.TXT, the slash becoming a dot.
  const Bytes written = Read("STORY.TXT");
  EXPECT_EQ(std::string(written.begin(), written.end()), story);
}

TEST_F(Cli, DirGivesEachEntrysKind) {
  const std::string image = Image(KindsJv1());
  const json listing = json::parse(Run({"dir", "--json", image}).out);
  std::map<std::string, std::string> kinds;
  for (const json& e : listing["entries"]) kinds[e["name"]] = e["kind"];
  // CUT/BAS counts as basic although it breaks off inside a line; view reports the break, dir only
  // the kind.
  EXPECT_EQ(kinds, (std::map<std::string, std::string>{{"PROG/BAS", "basic"},
                                                       {"PROG/CMD", "load-module"},
                                                       {"NOTES/TXT", "text"},
                                                       {"DUMP/BIN", "binary"},
                                                       {"EMPTY/", "empty"},
                                                       {"CUT/BAS", "basic"}}));
  const std::string plain = Run({"dir", image}).out;
  EXPECT_NE(plain.find("Attr  Kind\n"), std::string::npos) << plain;
  // The size is in whole sectors: 3 records of 256 bytes are 768, though the module itself ends at
  // 548.
  EXPECT_NE(plain.find("  PROG/CMD         172     1        3       768  --0   load-module\n"), std::string::npos)
      << plain;
}

// copy --text and --trim write what a file holds in a form the PC reads, or
// cut at its own end; every other file, and every file without them, as it
// is gathered.
TEST_F(Cli, CopyTextAndTrimReshapeOnlyWhatTheyRead) {
  const std::string image = Image(KindsJv1());
  const Bytes program = SampleProgram(), module = SampleModule(), text = SampleText();
  Bytes binary = SampleBinary();
  // Rebuilds CUT/BAS by hand: the first 26 bytes of the program, then filler up to one full
  // sector.
  Bytes cut = Bytes(program.begin(), program.begin() + 26);
  cut.resize(256, '!');
  auto bytes = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  // One row is one run over the whole disk, with the bytes expected of each file. The cut program
  // is the same in every row, as neither option can reshape it.
  struct Case {
    std::vector<std::string> options;
    Bytes prog, cmd, txt, bin, cutBas;
  } cases[] = {
      {{}, program, module, text, binary, cut},
      {{"--text"}, bytes(kListing), module, bytes("FIRST LINE\nSECOND LINE\n"), binary, cut},
      {{"--trim"}, Bytes(program.begin(), program.begin() + 79), Bytes(module.begin(), module.begin() + 548), text,
       binary, cut},
      {{"--text", "--trim", "--exact"}, bytes(kListing), Bytes(module.begin(), module.begin() + 548),
       bytes("FIRST LINE\nSECOND LINE\n"), binary, cut},
  };
  // This must stay below the table: the rows copied the binary at its own length, which the
  // --exact row keeps. The zero-padded 512 bytes then replace it in the other three.
  binary.resize(512);  // whole sectors without --exact
  cases[0].bin = cases[1].bin = cases[2].bin = binary;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "plain" : c.options[0]);
    // Each row writes the same names into the same directory, so --force is needed from the second
    // run on.
    std::vector<std::string> args{"copy", "--force", "-o", "."};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {image, "--all"});
    // A file that could not be reshaped is not a failure; the run still ends with 0.
    CliRun r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("PROG.BAS"), c.prog);
    EXPECT_EQ(Read("PROG.CMD"), c.cmd);
    EXPECT_EQ(Read("NOTES.TXT"), c.txt);
    EXPECT_EQ(Read("DUMP.BIN"), c.bin);
    EXPECT_EQ(Read("CUT.BAS"), c.cutBas);
    // The cut program is written whole, and the report says why.
    EXPECT_EQ(r.out.find("written whole") != std::string::npos, !c.options.empty()) << r.out;
  }
  const json report = json::parse(Run({"copy", "--json", "--force", "--trim", image, "PROG/CMD", "CUT/BAS"}).out);
  EXPECT_EQ(report["files"][0]["written_as"], "trimmed");
  EXPECT_EQ(report["files"][0]["bytes"], 548);
  // Null here means a new form was asked for but not applied, with the reason in shape_error.
  // Without --text or --trim the key is absent altogether, as checked below.
  EXPECT_EQ(report["files"][1]["written_as"], nullptr);
  EXPECT_NE(report["files"][1]["shape_error"].get<std::string>().find("inside line 30"), std::string::npos);
  const json plain = json::parse(Run({"copy", "--json", "--force", image, "PROG/CMD"}).out);
  EXPECT_FALSE(plain["files"][0].contains("written_as")) << plain;

  CliRun extract = Run({"extract", "--text", "-o", "out", image});
  EXPECT_EQ(extract.status, 0) << extract.err;
  // extract puts the files of disk.dsk in a directory named disk below the output directory, and
  // --text works there as it does for copy.
  EXPECT_EQ(Read("out/disk/PROG.BAS"), bytes(kListing));
}

}  // namespace
}  // namespace vorlip::testing
