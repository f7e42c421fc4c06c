// vorlip-cli against archives built to hurt it: an empty member, a member
// that inflates to gigabytes, the path swapped for a pipe while it is
// opened, GNU ar's members without file-type bits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli_fixture.h"
#include "cli_images.h"
#include "json_lines.h"
#include "testkit/archive_builder.h"

namespace vorlip::testing {
namespace {

class ArchiveAttacks : public Cli {
 protected:
  void SetUp() override {
    Cli::SetUp();
    if (!CanBuildArchives()) GTEST_SKIP() << "the test build has no libarchive to write archives with";
    if (Run({"--version"}).out.find("\narchives: none") != std::string::npos)
      GTEST_SKIP() << "this build reads no archives";
  }
};

// An empty file in an archive is read as the empty file it is (the
// sanitizer build of these tests stops on any undefined behaviour).
TEST_F(ArchiveAttacks, AnEmptyMemberIsAnEmptyFile) {
  for (ArchiveKind kind : {ArchiveKind::Zip, ArchiveKind::TarGz, ArchiveKind::SevenZip}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Image(BuildArchive(kind, {{"empty.dsk", {}}, {"disk.dsk", GoodJv1()}}), "a.arc");
    const CliRun dir = Run({"dir", "a.arc"});
    EXPECT_EQ(dir.status, 0) << dir.err;
    EXPECT_EQ(dir.out.substr(0, 4), "JV1\n") << dir.out;
    const CliRun empty = Run({"dir", "a.arc/empty.dsk"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err.find("runtime error"), std::string::npos) << empty.err;
    EXPECT_NE(empty.err.find("a.arc/empty.dsk: not opened: the archive holds no disk image of that name"),
              std::string::npos)
        << empty.err;
  }
}

// A few bytes that inflate past what an archive may inflate: the images
// before them are read, the rest is refused with the reason, and quickly.
// (The 8 GiB case is in the benchmarks.)
TEST_F(ArchiveAttacks, AnArchiveThatInflatesWithoutEndIsCutShort) {
  Image(BuildArchive(ArchiveKind::TarGz, {{"first.dsk", GoodJv1()}, {"bomb", {}, 400LL << 20}, {"after.dsk", GoodJv1()}}),
        "bomb.tar.gz");
  const auto start = std::chrono::steady_clock::now();
  const CliRun dir = Run({"dir", "bomb.tar.gz"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(dir.status, 0) << dir.err;
  EXPECT_EQ(dir.out.substr(0, 4), "JV1\n") << dir.out;  // first.dsk, the one image read
  EXPECT_NE(dir.err.find("bomb.tar.gz: not read from bomb on: the archive inflates past 256 MiB"), std::string::npos)
      << dir.err;
  // Alone it takes well under a second; the bound leaves room for a
  // loaded machine (the benchmarks time the 8 GiB case).
  EXPECT_LT(took, std::chrono::seconds(10));
  const CliRun run = Run({"extract", "-o", "out", "bomb.tar.gz"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("bomb.tar.gz/first.dsk: listed 3, wrote 3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("bomb.tar.gz: not opened: not read from bomb on"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir_ / "out/bomb/after"));
}

// The path is swapped between an image (or an archive) and a pipe while
// runs open it: each run ends at once, with a listing or "not a regular
// file"; none waits for a writer of the pipe.  (Before, a third of such
// runs hung.)
TEST_F(ArchiveAttacks, APathSwappedForAPipeNeverHoldsARun) {
  Image(GoodJv1(), "real.dsk");
  Image(BuildArchive(ArchiveKind::Zip, {{"disk.dsk", GoodJv1()}}), "real.zip");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir_ / "tree");
  for (const char* target : {"real.dsk", "real.zip"}) {
    SCOPED_TRACE(target);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      for (int k = 0; !stop; ++k) {
        const fs::path link = dir_ / "link.tmp";
        fs::remove(link);
        fs::create_symlink(k % 2 ? "pipe" : target, link);
        fs::rename(link, dir_ / "swapped.dsk");
        std::error_code ec;
        fs::remove(dir_ / "tree" / "swapped.dsk", ec);
        fs::copy_symlink(dir_ / "swapped.dsk", dir_ / "tree" / "swapped.dsk", ec);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
    for (int run = 0; run < 30; ++run) {
      const std::vector<std::string> args =
          run % 2 ? std::vector<std::string>{"dir", "swapped.dsk"}
                  : std::vector<std::string>{"extract", "-r", "-o", "out" + std::to_string(run), "tree"};
      const auto start = std::chrono::steady_clock::now();
      const CliRun r = Run(args);
      // A run that waited for a writer of the pipe would be killed after a
      // minute; alone each takes milliseconds, the bound leaves room for a
      // loaded machine.
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      EXPECT_LT(took.count(), 5000) << "run " << run << " " << args[0] << ": " << r.out << r.err;
      if (run % 2) {
        EXPECT_TRUE(r.out.substr(0, 4) == "JV1\n" || r.err.find("not a regular file") != std::string::npos)
            << r.out << r.err;
      }
    }
    stop = true;
    swapper.join();
  }
}

// A member's name with a right-to-left override or a line separator gives
// a folder whose name holds neither.
TEST_F(ArchiveAttacks, FormatCharactersNeverReachTheNamesMadeOnDisk) {
  Image(BuildArchive(ArchiveKind::Zip, {{"evil\xE2\x80\xAEgpj.dsk", GoodJv1()}, {"two\xE2\x80\xA8lines.dsk", SizesJv1()}}),
        "names.zip");
  const CliRun r = Run({"extract", "-o", "out", "names.zip"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(dir_ / "out/names/evil_gpj"));
  EXPECT_TRUE(fs::is_directory(dir_ / "out/names/two_lines"));
  for (const std::string& p : Tree()) EXPECT_EQ(p.find("\xE2\x80"), std::string::npos) << p;
}

// GNU ar writes each member's mode without its file-type bits: a member
// is a file all the same.
TEST_F(ArchiveAttacks, GnuArMembersAreFiles) {
  Image(BuildGnuAr({{"disk.dsk", GoodJv1()}, {"notes.txt", {'h', 'i', '\n'}}}), "disks.ar");
  const CliRun dir = Run({"dir", "disks.ar"});
  EXPECT_EQ(dir.status, 0) << dir.err;
  EXPECT_EQ(dir.out.substr(0, 4), "JV1\n") << dir.out;
  const CliRun copy = Run({"copy", "disks.ar/disk.dsk", "--all"});
  EXPECT_EQ(copy.status, 0) << copy.err;
}

}  // namespace
}  // namespace vorlip::testing

namespace vorlip::testing {
namespace {

using nlohmann::json;

// A zip whose members from `first` on say they are imploded, a method
// libarchive does not read.
Bytes ImplodedFrom(Bytes zip, int first) {
  for (const auto& [signature, methodAt] : {std::pair<std::string, std::size_t>{"PK\3\4", 8}, {"PK\1\2", 10}}) {
    int member = 0;
    for (std::size_t at = 0; at + 4 <= zip.size(); ++at)
      if (std::equal(signature.begin(), signature.end(), zip.begin() + static_cast<std::ptrdiff_t>(at)) &&
          member++ >= first)
        zip[at + methodAt] = 6;
  }
  return zip;
}

// dir answers an archive as it answers an image: one JSON object for each
// operand, whatever the archive holds, and one line on standard error for
// each reason its members were not read.
TEST_F(ArchiveAttacks, ArchivesAnswerWithOneObjectAndOneLinePerProblem) {
  const Bytes notes = {'n', 'o', 't', 'e', 's', '\n'};
  Image(BuildArchive(ArchiveKind::Zip, {{"README", notes}}), "sources.zip");
  Image(ImplodedFrom(BuildArchive(ArchiveKind::Zip, {{"good.dsk", GoodJv1()},
                                                    {"a.dsk", GoodJv1()},
                                                    {"b.dsk", GoodJv1()},
                                                    {"c.dsk", GoodJv1()}}),
                     1),
        "imploded.zip");
  Image(ImplodedFrom(BuildArchive(ArchiveKind::Zip, {{"a.dsk", GoodJv1()}, {"b.dsk", GoodJv1()}}), 0), "lost.zip");
  Image(BuildArchive(ArchiveKind::Zip, {{"one.dsk", GoodJv1()}, {"two.dsk", SizesJv1()}}), "two.zip");
  struct Case {
    const char* archive;
    const char* outcome;  // null: listed, or the images named
    std::string err;
  };
  const std::string imploded = "3 members use a compression method this build does not read (imploded)";
  const Case cases[] = {
      {"sources.zip", "no_image", "vorlip-cli: sources.zip: not opened: the archive holds no disk image\n"},
      {"imploded.zip", "listed", "vorlip-cli: imploded.zip: " + imploded + " (the first: imploded.zip/a.dsk)\n"},
      {"lost.zip", "no_image",
       "vorlip-cli: lost.zip: 2 members use a compression method this build does not read (imploded) (the first: "
       "lost.zip/a.dsk)\nvorlip-cli: lost.zip: not opened: the archive holds no disk image\n"},
      {"two.zip", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    const CliRun plain = Run({"dir", c.archive});
    EXPECT_EQ(plain.err, c.err);
    const CliRun j = Run({"dir", "--json", c.archive});
    const std::vector<json> objects = JsonLines(j.out);
    ASSERT_EQ(objects.size(), 1u) << j.out;
    if (c.outcome) {
      EXPECT_EQ(objects[0].at("outcome"), c.outcome);
    } else {
      EXPECT_EQ(objects[0].at("images").size(), 2u);
    }
    if (std::string(c.archive) == "lost.zip") {
      EXPECT_EQ(objects[0].at("error"), "the archive holds no disk image");
      EXPECT_EQ(objects[0].at("not_read").at(0).at("count"), 2);
    }
  }
  // Several operands: as many objects.
  const CliRun all = Run({"dir", "--json", "sources.zip", "imploded.zip", "lost.zip", "two.zip"});
  EXPECT_EQ(JsonLines(all.out).size(), 4u) << all.out;
}

// Names holding the characters that line readers also take as line ends
// stay on their object's one line, in every JSON the program prints.
TEST_F(ArchiveAttacks, LineSeparatorsInNamesAreEscapedInJson) {
  const std::string image = Image(NamedJv3("NEL\x85", "DAT"), "line\xE2\x80\xA8para\xE2\x80\xA9.dsk");
  const std::vector<std::vector<std::string>> commands = {{"dir", "--json", image},
                                                          {"find", "--json", "*", image},
                                                          {"extract", "--json", "-o", "out", image},
                                                          {"copy", "--json", "-o", "out2", image, "--all"},
                                                          {"audit", "--json", "--files", image}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const CliRun r = Run(args);
    for (const char* raw : {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"})
      EXPECT_EQ(r.out.find(raw), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\u2028"), std::string::npos) << r.out;
    ASSERT_FALSE(r.out.empty());
    for (const json& line : JsonLines(r.out)) EXPECT_TRUE(line.is_object());
  }
  const json listed = json::parse(Run({"dir", "--json", image}).out);
  EXPECT_EQ(listed.at("entries").at(0).at("name"), "NEL\xC2\x85/DAT");
}

}  // namespace
}  // namespace vorlip::testing
