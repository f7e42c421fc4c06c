// vorlip-cli against what a hostile archive holds: thousands of entries of
// one name, images whose every entry fails, runs side by side into one
// folder, folders that are links or files, names and paths at the limits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <chrono>
#include <cstdlib>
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
  CliRun r = Run({"copy", "--json", "--all-entries", image, "--all"});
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

// extract lets go of an image's report once it is printed, and the workers
// run only a little ahead of the image printed next: the memory of a run
// follows the workers, not the images.  Each image here fails 22,664
// copies; a run that kept every report held about 16 MB per image.
TEST_F(Cli, ExtractMemoryFollowsTheWorkersNotTheImages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer holds freed memory back";
#endif
  if (CliIsWindowsBuild()) GTEST_SKIP() << "the runner's memory is measured, not the program's";
  constexpr int kImages = 24;
  WriteFile((dir_ / "hostile.dsk").string(), ManyEntriesJv3(22664, true, true));
  fs::create_directory(dir_ / "archive");
  for (int i = 0; i < kImages; ++i) fs::create_symlink("../hostile.dsk", dir_ / "archive" / ("i" + std::to_string(i) + ".dsk"));
  ::setenv("VORLIP_CLI_WORKERS", "2", 1);
  for (const char* json : {"", "--json"}) {
    SCOPED_TRACE(*json ? json : "plain");
    fs::remove_all(dir_ / "out");
    std::vector<std::string> args = {"extract", "-r", "--all-entries", "-o", "out", "archive"};
    if (*json) args.insert(args.begin() + 1, json);
    CliRun r = Run(args);
    EXPECT_EQ(r.status, 1);
    if (!*json) {
      EXPECT_NE(r.out.find("total: 24 images, 24 listed fully"), std::string::npos) << r.out.substr(0, 500);
    }
    EXPECT_LT(r.peakKb, 200 * 1024) << "KB at the peak";
  }
  ::unsetenv("VORLIP_CLI_WORKERS");
}

// A link or a file at DIR/STEM is never written through or into: the image
// takes the next folder and says so.
TEST_F(Cli, ExtractNeverWritesThroughALinkOrIntoAFileAtTheImagesFolder) {
  const std::string image = Image(GoodJv1(), "basic.dsk");
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    if (link && CliIsWindowsBuild()) continue;  // a link to a folder needs rights there
    fs::remove_all(dir_ / "out");
    fs::remove_all(dir_ / "elsewhere");
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "elsewhere");
    if (link)
      fs::create_directory_symlink("../elsewhere", dir_ / "out" / "basic");
    else
      WriteFile((dir_ / "out" / "basic").string(), Bytes{'k', 'e', 'e', 'p'});
    CliRun r = Run({"extract", "-o", "out", image});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("basic.dsk: listed 3, wrote 3, skipped 0, failed 0, into out/basic~2\n"), std::string::npos)
        << r.out;
    const std::string said = link ? "basic.dsk: out/basic is a link, which is never followed; taking the next name"
                                  : "basic.dsk: out/basic is not a folder; taking the next name";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
    if (!link) {
      EXPECT_EQ(Read("out/basic"), (Bytes{'k', 'e', 'e', 'p'}));
    }
    EXPECT_EQ(FilesIn(dir_ / "out" / "basic~2").size(), 3u);
  }
}

// An output folder refused: still one JSON object under --json, with the
// error and the system's reason, and nothing written.
TEST_F(Cli, ARefusedOutputFolderStillGivesOneJsonObject) {
  const std::string image = Image(GoodJv1());
  WriteFile((dir_ / "taken").string(), Bytes{'x'});
  struct Case {
    std::vector<std::string> args;
    json image;
    std::string error;
  };
  const Case cases[] = {
      {{"copy", "--json", "-o", "taken", image, "--all"}, image, "taken is not a folder and cannot be made one: "},
      {{"extract", "--json", "-o", "taken/sub", image}, nullptr, "taken/sub is not a folder and cannot be made one: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CliRun r = Run(c.args);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    const json report = json::parse(r.out);
    EXPECT_EQ(report.at("image"), c.image);
    EXPECT_EQ(report.at("outcome"), "folder_refused");
    const std::string error = report.at("error");
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_GT(error.size(), c.error.size()) << "the reason is missing";
    EXPECT_EQ(report.at("files"), json::array());
    EXPECT_NE(r.err.find(error), std::string::npos) << r.err;
  }
  EXPECT_EQ(Tree(), (std::set<std::string>{"disk.dsk", "taken"}));
}

// A folder `length` bytes long below the test folder, made one level at a
// time (its whole path is longer than the system takes in one call); a
// descriptor of it.
int DeepFolder(const fs::path& base, std::size_t length, std::string& relative) {
  int at = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
  relative.clear();
  while (relative.size() < length) {
    const std::size_t left = length - relative.size() - (relative.empty() ? 0 : 1);
    const std::string level(std::min<std::size_t>(left, 200), 'd');
    ::mkdirat(at, level.c_str(), 0755);
    const int next = ::openat(at, level.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = next;
    relative += (relative.empty() ? "" : "/") + level;
  }
  return at;
}

// Paths at the system's limit: a replacement into a folder whose path
// leaves room for the target's name and no more (its temporary's name is
// longer) still takes its name; past the limit every file says the
// system's reason.
TEST_F(Cli, PathsAtTheLimitKeepTheirReasons) {
  if (CliIsWindowsBuild()) GTEST_SKIP() << "Windows counts its own limits";
  const std::string image = Image(GoodJv1());
  std::string folder;
  const int at = DeepFolder(dir_, PATH_MAX - 1 - std::string("/FILE.DAT").size(), folder);
  ASSERT_GE(at, 0);
  const int old = ::openat(at, "FILE.DAT", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::write(old, "old", 3), 3);
  ::close(old);
  CliRun r = Run({"copy", "--force", "-o", folder, image, "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(::fstatat(at, "FILE.DAT", &st, 0), 0);
  EXPECT_EQ(st.st_size, 768);

  // One byte more in the folder's name, and the target's path is too long.
  ::mkdirat(at, "e", 0755);
  ::close(at);
  CliRun past = Run({"copy", "-o", folder + "/e", image, "--all"});
  EXPECT_EQ(past.status, 1);
  EXPECT_NE(past.err.find("not saved: cannot test "), std::string::npos) << past.err.substr(0, 300);
  EXPECT_NE(past.err.find(std::strerror(ENAMETOOLONG)), std::string::npos) << past.err.substr(0, 300);
}

}  // namespace
}  // namespace vorlip::testing

namespace vorlip::testing {
namespace {

// The record of the files a run wrote lives with each image, not with the
// run: the memory of a run that writes hundreds of thousands of files does
// not grow with them.  (A run-wide record grew about 125 bytes a file.)
TEST_F(Cli, ExtractMemoryDoesNotGrowWithTheFilesWritten) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer holds freed memory back";
#endif
  if (CliIsWindowsBuild()) GTEST_SKIP() << "the runner's memory is measured, not the program's";
  WriteFile((dir_ / "many.dsk").string(), ManyEntriesJv3(22664, false, true));
  ::setenv("VORLIP_CLI_WORKERS", "2", 1);
  long peak[2] = {0, 0};
  const int counts[2] = {4, 12};
  for (int k = 0; k < 2; ++k) {
    const fs::path in = dir_ / ("in" + std::to_string(counts[k]));
    fs::create_directory(in);
    for (int i = 0; i < counts[k]; ++i) fs::create_symlink("../many.dsk", in / ("i" + std::to_string(i) + ".dsk"));
    CliRun r = Run({"extract", "-q", "-r", "--all-entries", "-o", "out" + std::to_string(k), in.filename().string()});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 500);
    peak[k] = r.peakKb;
    fs::remove_all(dir_ / ("out" + std::to_string(k)));
  }
  ::unsetenv("VORLIP_CLI_WORKERS");
  // 8 images more, 181,312 files more.
  EXPECT_LT(peak[1] - peak[0], 8 * 1024) << "KB at the peaks: " << peak[0] << " and " << peak[1];
}

}  // namespace
}  // namespace vorlip::testing
