// vorlip-cli against archives built to hurt it: an empty member, a member
// that inflates to gigabytes, the path swapped for a pipe while it is
// opened, GNU ar's members without file-type bits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cli_fixture.h"
#include "cli_images.h"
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
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(took, std::chrono::seconds(2));
#endif
  const CliRun run = Run({"extract", "-o", "out", "bomb.tar.gz"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("bomb.tar.gz/first.dsk: listed 3, wrote 3"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("bomb.tar.gz: not opened: not read from bomb on"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir_ / "out/bomb/after"));
}

// The path is swapped between an image (or an archive) and a pipe while
// runs open it: each run ends at once, with a listing or "not a regular
// file"; none waits for a writer of the pipe.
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
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "run " << run << " " << args[0];
      if (run % 2) {
        EXPECT_TRUE(r.out.substr(0, 4) == "JV1\n" || r.err.find("not a regular file") != std::string::npos)
            << r.out << r.err;
      }
    }
    stop = true;
    swapper.join();
  }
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
