// vorlip-cli against what a hostile archive holds: thousands of entries of
// one name, images whose every entry fails, runs side by side into one
// folder, folders that are links or files, names and paths at the limits.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli_fixture.h"
#include "cli_images.h"

namespace vorlip::testing {
namespace {

using nlohmann::json;

// The regular files of `folder` by name, with their bytes.
std::map<std::string, Bytes> FilesIn(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadFile(e.path().string());
  return files;
}

TEST_F(Cli, ThousandsOfEntriesOfOneNameAreNumberedQuickly) {
  constexpr int kEntries = 22664;
  const std::string image = Image(ManyEntriesJv3(kEntries, true));
  const auto start = std::chrono::steady_clock::now();
  CliRun r = Run({"copy", "--json", image, "--all"});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 1);
  const json files = json::parse(r.out).at("files");
  ASSERT_EQ(files.size(), static_cast<std::size_t>(kEntries));
  EXPECT_EQ(files[0].at("save_name"), "F.DAT");
  EXPECT_EQ(files[1].at("save_name"), "F~2.DAT");
  EXPECT_EQ(files[kEntries - 1].at("save_name"), "F~22664.DAT");
  // Counting up from ~2 for every entry took minutes here.
  EXPECT_LT(took, std::chrono::seconds(30));
}

// Runs side by side into one folder: each entry ends as one file, none is
// taken for another run's own and numbered on, and with --force each run
// replaces what the others wrote.
TEST_F(Cli, RunsSideBySideIntoOneFolderLeaveOneFilePerEntry) {
  if (CliIsWindowsBuild()) GTEST_SKIP() << "twenty runs at once under the runner take minutes";
  const std::string image = Image(ManyFilesDmk(64));
  fs::create_directory(dir_ / "want");
  ASSERT_EQ(Run({"copy", "-o", "want", image, "--all"}).status, 0);
  const std::map<std::string, Bytes> want = FilesIn(dir_ / "want");
  ASSERT_EQ(want.size(), 64u);
  fs::create_directory(dir_ / "out");
  for (bool force : {false, true}) {
    SCOPED_TRACE(force ? "--force" : "without --force");
    std::vector<CliRun> runs(20);
    std::vector<std::thread> threads;
    for (CliRun& run : runs) {
      threads.emplace_back([&, force] {
        std::vector<std::string> args = {"copy", "-o", "out", image, "--all"};
        if (force) args.insert(args.begin() + 1, "--force");
        run = Run(args);
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(FilesIn(dir_ / "out"), want);
    for (const CliRun& run : runs) {
      EXPECT_EQ(run.out.find("renamed"), std::string::npos) << run.out;
      if (force) {
        EXPECT_EQ(run.status, 0) << run.err;
      }
    }
  }
}

}  // namespace
}  // namespace vorlip::testing
