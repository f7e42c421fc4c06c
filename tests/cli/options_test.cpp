// Where people type options: before the command as well as after it, a
// folder listed with dir -r, a mistyped command answered with the nearest
// one, help that names every command and the manual page that matches it.
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli_fixture.h"
#include "cli_images.h"

namespace vorlip::testing {
namespace {

TEST_F(Cli, OptionsBeforeTheCommandMeanWhatTheyMeanAfterIt) {
  const std::string image = Image(GoodJv1());
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"-q", "dir", image}, {"dir", "-q", image}},
      {{"--json", "dir", image}, {"dir", "--json", image}},
      {{"-v", "dir", image}, {"dir", "-v", image}},
      {{"-q", "--json", "find", "*", image}, {"find", "-q", "--json", "*", image}},
      {{"-o", "out", "--force", "copy", image, "--all"}, {"copy", "-o", "out", "--force", image, "--all"}},
      {{"--output=out2", "-q", "extract", image}, {"extract", "--output=out2", "-q", image}},
  };
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before[0] + " " + before[1]);
    const CliRun first = Run(before);
    const CliRun second = Run(after);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.status, second.status);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.err, second.err);
  }
  EXPECT_EQ(Read("out/FILE.DAT").size(), 768u);
  EXPECT_TRUE(fs::is_directory(dir_ / "out2"));

  // An option of one command alone, before it, and an option a command
  // does not take, are usage errors that say so.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } wrong[] = {
      {{"--all", "copy", image}, "vorlip-cli: unknown option --all before the command (give it after the command)"},
      {{"--force", "dir", image}, "vorlip-cli: unknown option --force for dir"},
      {{"-o"}, "vorlip-cli: -o needs a folder"},
      {{"-q"}, "vorlip-cli: no command given"},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.args[0]);
    const CliRun r = Run(w.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(w.err, 0), 0u) << r.err;
  }
}

TEST_F(Cli, DirRecursiveListsEveryImageBelowAFolder) {
  Image(GoodJv1(), "disks/a.dsk");
  Image(KindsJv1(), "disks/deeper/b.JV1");
  Image(Bytes{'n', 'o', 't', 'e'}, "disks/notes.txt");
  const CliRun r = Run({"dir", "-r", "disks"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("disks/a.dsk:\nJV1\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n\ndisks/deeper/b.JV1:\nJV1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("PROG/BAS"), std::string::npos);
  EXPECT_EQ(r.out.find("notes.txt"), std::string::npos);
  // The same images, in the same order, as find takes them.
  const CliRun json = Run({"-r", "--json", "dir", "disks"});
  const CliRun found = Run({"find", "-r", "--json", "*", "disks"});
  std::regex image("\\{\"image\": \"([^\"]*)\"");
  auto images = [&](const std::string& lines) {
    std::vector<std::string> names;
    for (std::sregex_iterator it(lines.begin(), lines.end(), image), end; it != end; ++it) names.push_back((*it)[1]);
    return names;
  };
  EXPECT_EQ(images(json.out), (std::vector<std::string>{"disks/a.dsk", "disks/deeper/b.JV1"}));
  EXPECT_EQ(images(json.out), images(found.out));
  // Without -r a folder is still refused.
  const CliRun plain = Run({"dir", "disks"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err, "vorlip-cli: disks: not opened: it is a folder\n");
}

TEST_F(Cli, AMistypedCommandGetsTheNearestOne) {
  const struct {
    std::string typed, err;
  } cases[] = {
      {"dri", "vorlip-cli: unknown command dri; did you mean dir? (see vorlip-cli --help)\n"},
      {"cp", "vorlip-cli: unknown command cp; did you mean copy? (see vorlip-cli --help)\n"},
      {"Extract", "vorlip-cli: unknown command Extract; did you mean extract? (see vorlip-cli --help)\n"},
      {"auditt", "vorlip-cli: unknown command auditt; did you mean audit? (see vorlip-cli --help)\n"},
      {"list", "vorlip-cli: unknown command list (see vorlip-cli --help)\n"},
  };
  for (const auto& c : cases) {
    const CliRun r = Run({c.typed, "x.dsk"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
  }
  // Options given before help change nothing.
  EXPECT_EQ(Run({"-q", "-o", "out", "help", "dir"}).out, Run({"help", "dir"}).out);
  EXPECT_EQ(Run({"help", "viwe"}).err, "vorlip-cli: unknown command viwe; did you mean view? (see vorlip-cli --help)\n");
}

// --help is a page: a usage line per command, the options that go
// anywhere; help COMMAND has each command's own.  The manual page names
// every command and every option the help texts give.
TEST_F(Cli, HelpNamesEveryCommandAndTheManualPageMatches) {
  const CliRun all = Run({"--help"});
  EXPECT_EQ(all.status, 0);
  EXPECT_LE(std::count(all.out.begin(), all.out.end(), '\n'), 45) << all.out;
  for (const char* line : {"\n  dir [-r] IMAGE...  ", "\n  copy IMAGE (--all | ENTRY...)  ", "\n  extract [-r] IMAGE...  ",
                           "\n  find [-r] PATTERN IMAGE...  ", "\n  view IMAGE ENTRY  ", "\n  audit [-r] IMAGE...  ",
                           "\n  help [COMMAND]  ", "\n  -V, --version  "})
    EXPECT_NE(all.out.find(line), std::string::npos) << line;
  for (const char* kind : {"JV1", "JV3", "DMK", "IMD", "HFE", "headerless sector dumps"})
    EXPECT_NE(all.out.find(kind), std::string::npos) << kind;
  std::istringstream lines(all.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

  std::ifstream page(std::string(VORLIP_MANUAL_PAGE));
  ASSERT_TRUE(page) << VORLIP_MANUAL_PAGE;
  std::stringstream text;
  text << page.rdbuf();
  // The page spells a dash as \- .
  const std::string manual = std::regex_replace(text.str(), std::regex("\\\\-"), "-");
  const std::regex option("(^|[ ,\\[])(--?[a-zA-Z][a-zA-Z-]*)");
  for (const char* command : {"dir", "copy", "extract", "find", "view", "audit", "help"}) {
    SCOPED_TRACE(command);
    const CliRun help = Run({"help", command});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(manual.find(std::string(".B vorlip-cli ") + command), std::string::npos);
    const std::string usage = help.out.substr(0, help.out.find('\n'));
    for (std::sregex_iterator it(usage.begin(), usage.end(), option), end; it != end; ++it)
      EXPECT_NE(manual.find((*it)[2].str()), std::string::npos) << (*it)[2].str();
  }
  EXPECT_NE(manual.find("did you mean dir?"), std::string::npos);
}

// Each of view's errors begins with the image, as every other command's.
TEST_F(Cli, ViewErrorsNameTheImage) {
  const std::string image = Image(ManyEntriesJv3(1, true), "far.dsk");
  const CliRun r = Run({"view", image, "F/DAT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("vorlip-cli: far.dsk: cannot read F/DAT: ", 0), 0u) << r.err;
}

}  // namespace
}  // namespace vorlip::testing
