// extract -r keeps the tree below the folder it is given: each image's
// folder depends on that image alone, so runs again over a grown tree never
// mix two disks.  A folder that cannot be made fails its files; a name too
// long is cut and said.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "cli_fixture.h"
#include "cli_images.h"
#include "testkit/archive_builder.h"

namespace vorlip::testing {
namespace {

using nlohmann::json;

// The files of each folder under `root` (relative names), with their bytes.
std::map<std::string, std::map<std::string, Bytes>> FoldersUnder(const fs::path& root) {
  std::map<std::string, std::map<std::string, Bytes>> folders;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      folders[fs::relative(e.path().parent_path(), root).string()][e.path().filename().string()] =
          ReadFile(e.path().string());
  return folders;
}

// What `image` alone gives: its files by name.
std::map<std::string, Bytes> FilesOf(const fs::path& dir, std::string image) {
  const fs::path alone = dir / "alone";
  fs::remove_all(alone);
  CliRun r = RunCli({"copy", "-o", alone.string(), image, "--all"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  return FoldersUnder(alone)["."];
}

TEST_F(Cli, ExtractAgainOverAGrownTreeNeverMixesDisks) {
  const std::map<std::string, Bytes> images = {{"tree/games/disk1.dsk", GoodJv1()},
                                               {"tree/games/disk1.jv3", SharedDataJv3(3)},
                                               {"tree/utils/disk1.dsk", SizesJv1()}};
  for (const auto& [name, bytes] : images) Image(bytes, name);
  const CliRun first = Run({"extract", "-r", "-o", "out", "tree"});
  ASSERT_EQ(first.status, 0) << first.err << first.out;
  const auto before = FoldersUnder(dir_ / "out");
  EXPECT_EQ(before.size(), 3u);

  // An image of the same name added before the others in sorted order.
  Image(CollisionJv1(), "tree/a/disk1.dsk");
  const CliRun again = Run({"extract", "-r", "-o", "out", "tree"});
  EXPECT_EQ(again.status, 0) << again.err << again.out;
  const auto after = FoldersUnder(dir_ / "out");
  const std::map<std::string, std::string> from = {{"games/disk1.dsk", "tree/games/disk1.dsk"},
                                                   {"games/disk1.jv3", "tree/games/disk1.jv3"},
                                                   {"utils/disk1.dsk", "tree/utils/disk1.dsk"},
                                                   {"a/disk1.dsk", "tree/a/disk1.dsk"}};
  ASSERT_EQ(after.size(), from.size());
  for (const auto& [folder, image] : from) {
    SCOPED_TRACE(folder);
    ASSERT_TRUE(after.count(folder));
    EXPECT_EQ(after.at(folder), FilesOf(dir_, image));
    if (folder != "a/disk1.dsk") {
      EXPECT_EQ(after.at(folder), before.at(folder));
    }
  }
  EXPECT_NE(again.out.find("tree/games/disk1.dsk: listed 3, wrote 0, already there 3, skipped 0, failed 0, "
                           "into out/games/disk1.dsk\n"),
            std::string::npos)
      << again.out;
}

// A folder of the tree that is a link in the output: nothing is written
// through it, and its image's files count as failed, also in the JSON.
TEST_F(Cli, AFolderThatCannotBeMadeFailsItsFiles) {
  if (CliIsWindowsBuild()) GTEST_SKIP() << "a link to a folder needs rights there";
  Image(GoodJv1(), "tree/sub/disk.dsk");
  fs::create_directories(dir_ / "out");
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directory_symlink("../elsewhere", dir_ / "out" / "sub");
  const CliRun plain = Run({"extract", "-r", "-o", "out", "tree"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.out.find("tree/sub/disk.dsk: listed 3, wrote 0, skipped 0, failed 3\n"), std::string::npos)
      << plain.out;
  EXPECT_NE(plain.err.find("cannot make the folder out/sub: a link has the name"), std::string::npos) << plain.err;
  EXPECT_NE(plain.out.find("3 failed\n"), std::string::npos) << plain.out;
  const CliRun j = Run({"extract", "--json", "-r", "-o", "out", "tree"});
  EXPECT_EQ(j.status, 1);
  const json object = json::parse(j.out);
  EXPECT_EQ(object.at("outcome"), "folder_failed");
  EXPECT_EQ(object.at("failed"), 3);
  EXPECT_EQ(object.at("error"), "cannot make the folder out/sub: a link has the name");
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
}

// Member names longer than a file system takes: each folder is cut to 200
// bytes, kept apart from the other, and the run says so.
TEST_F(Cli, OverlongMemberNamesGiveShortenedFoldersOfTheirOwn) {
  if (!CanBuildArchives() || Run({"--version"}).out.find("\narchives: none") != std::string::npos)
    GTEST_SKIP() << "no archives here";
  const std::string longStem(250, 'x');
  Image(BuildArchive(ArchiveKind::Zip, {{longStem + "1.dsk", GoodJv1()}, {longStem + "2.dsk", SizesJv1()}}),
        "long.zip");
  const CliRun r = Run({"extract", "-o", "out", "long.zip"});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  const std::string cut(200, 'x');
  EXPECT_EQ(FoldersUnder(dir_ / "out/long" / cut).size(), 1u);
  EXPECT_EQ(FoldersUnder(dir_ / "out/long" / (cut + "~2")).size(), 1u);
  EXPECT_NE(r.err.find("is longer than 200 bytes; cut to " + cut), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("7 files written"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vorlip::testing
