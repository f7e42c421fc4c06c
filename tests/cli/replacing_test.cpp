// vorlip-cli replacing files durably, killed at any point: every target is
// either the old file or the new one, whole, and the next run leaves no
// temporary behind.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>

#include "cli_fixture.h"
#include "cli_images.h"

namespace vorlip::testing {
namespace {

std::map<std::string, Bytes> FilesIn(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadFile(e.path().string());
  return files;
}

Bytes OldBytes(const std::string& name) { return Bytes(name.begin(), name.end()); }

TEST_F(Cli, AReplacingRunKilledAnywhereLeavesEachFileOldOrNewAndTheNextRunNoTemporary) {
  if (CliIsWindowsBuild()) GTEST_SKIP() << "a killed runner is not a killed program";
  // 64 entries of 96 KB each: the run writes long enough to be killed
  // in the middle of every step.
  const std::string image = Image(SharedDataJv3(64));
  fs::create_directories(dir_ / "want");
  ASSERT_EQ(Run({"copy", "-o", "want", image, "--all"}).status, 0);
  const std::map<std::string, Bytes> want = FilesIn(dir_ / "want");
  ASSERT_EQ(want.size(), 64u);
  const std::vector<std::string> replace = {"copy", "--force", "-o", "out", image, "--all"};

  auto putOld = [&] {
    fs::create_directories(dir_ / "out");
    for (const auto& [name, bytes] : want) WriteFile((dir_ / "out" / name).string(), OldBytes(name));
  };
  putOld();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run(replace).status, 0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  std::mt19937 random(12345);
  std::uniform_int_distribution<long long> when(0, whole.count() * 5 / 4);
  int mixed = 0, killed = 0;
  for (int round = 0; round < 40; ++round) {
    putOld();
    const std::chrono::microseconds after(when(random));
    SCOPED_TRACE("killed after " + std::to_string(after.count()) + " us");
    killed += RunCliKilledAfter(replace, dir_, after) == 128 + 9;
    int old = 0, fresh = 0;
    for (const auto& [name, bytes] : want) {
      const Bytes now = ReadFile((dir_ / "out" / name).string());
      if (now == bytes)
        ++fresh;
      else if (now == OldBytes(name))
        ++old;
      else
        ADD_FAILURE() << name << " is neither the old file nor the new one (" << now.size() << " bytes)";
    }
    mixed += old > 0 && fresh > 0;
  }
  EXPECT_GT(killed, 0) << "no run was killed before its end";
  std::printf("%d of 40 runs killed, %d left old and new files side by side\n", killed, mixed);

  // The next run replaces every file and removes what the killed ones left.
  putOld();
  ASSERT_EQ(Run(replace).status, 0);
  EXPECT_EQ(FilesIn(dir_ / "out"), want);
}

}  // namespace
}  // namespace vorlip::testing
