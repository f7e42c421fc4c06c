// Images inside archives through vorlip-cli: one image, several, names
// that try to leave the folder, a member that inflates past the cap, a
// damaged archive and archives inside archives; dir, copy and extract (also
// -r).  A build that reads no archives (the Windows cross build) says so
// and writes nothing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "cli_images.h"
#include "testkit/archive_builder.h"
#include "testkit/dos_disk.h"
#include "testkit/imd_builder.h"

namespace vorlip::testing {
namespace {

// Runs the same commands on archives as on plain images. Each test builds its archives, runs the
// program once and hands the result to Reads(), which decides whether the rest of the test applies
// to this build.
class ArchivedImages : public Cli {
 protected:
  void SetUp() override {
    // The base goes first because Run() below needs what it prepares. A skip here ends the set-up,
    // and the test body is then not run.
    Cli::SetUp();
    if (!CanBuildArchives()) GTEST_SKIP() << "the test build has no libarchive to write archives with";
    // The program is asked what it was built with. The test build being able to write archives
    // does not mean that the program can read them.
    reads_ = Run({"--version"}).out.find("\narchives: none") == std::string::npos;
  }

  // True when the program reads archives; otherwise checks that `r`
  // refused, said why and wrote nothing.
  bool Reads(const CliRun& r) {
    if (reads_) return true;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE((r.out + r.err).find("built without libarchive"), std::string::npos) << r.out << r.err;
    // Folders under out may exist, as some tests make them beforehand; a regular file there means
    // that something was written in spite of the refusal.
    for (const std::string& p : Tree())
      EXPECT_TRUE(p.rfind("out", 0) != 0 || fs::is_directory(dir_ / p)) << p << " written";
    return false;
  }

  bool reads_ = true;
};

// A member that is no disk image: archives that hold it must still count their images as if it
// were not there.
const Bytes kNotes = {'s', 'o', 'm', 'e', ' ', 'n', 'o', 't', 'e', 's', '\n'};

TEST_F(ArchivedImages, OneImageReadsAsTheImageFileDoes) {
  // The plain image's output is the yardstick: each archive below has to give the same listing,
  // the same view and the same bytes.
  const CliRun plainDir = Run({"dir", Image(GoodJv1(), "disk.dsk")});
  fs::create_directories(dir_ / "plain");
  const CliRun plainCopy = Run({"copy", "-o", "plain", "disk.dsk", "--all"});
  ASSERT_EQ(plainCopy.status, 0) << plainCopy.err;
  const struct {
    const char* file;
    ArchiveKind kind;
  } kinds[] = {{"one.zip", ArchiveKind::Zip},
               {"one.7z", ArchiveKind::SevenZip},
               {"one.tar.gz", ArchiveKind::TarGz},
               {"disk.dsk.gz", ArchiveKind::Gzip}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.file);
    std::vector<Member> members = {{"disk.dsk", GoodJv1()}};
    // A gzip file is one compressed stream without a list of members, so it gets the image alone.
    if (k.kind != ArchiveKind::Gzip) members.push_back({"README.TXT", kNotes});
    Image(BuildArchive(k.kind, members), k.file);
    const std::string inner = std::string(k.file) + "/disk.dsk";
    const CliRun whole = Run({"dir", k.file});
    // Goes on to the next kind instead of returning, so that a build without archives is checked
    // to refuse all four.
    if (!Reads(whole)) continue;
    EXPECT_EQ(whole.status, 0) << whole.err;
    // With one image inside, the archive's own name is enough, and the listing does not differ
    // from the plain one by a single character.
    EXPECT_EQ(whole.out, plainDir.out);
    EXPECT_EQ(whole.err, "");
    const CliRun named = Run({"dir", inner});
    EXPECT_EQ(named.out, plainDir.out);
    EXPECT_EQ(Run({"view", inner, "PROG/BAS"}).out, Run({"view", "disk.dsk", "PROG/BAS"}).out);
    fs::create_directories(dir_ / "out");
    const CliRun copied = Run({"copy", "-o", "out", inner, "--all"});
    EXPECT_EQ(copied.status, 0) << copied.err;
    for (const char* file : {"FILE.DAT", "PROG.BAS"}) EXPECT_EQ(Read(std::string("out/") + file), Read(std::string("plain/") + file));
    const CliRun extracted = Run({"extract", "-o", "ex", k.file});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    // Only the last extension goes: one.tar.gz gives the folder one.tar, and disk.dsk.gz gives
    // disk.dsk. Inside it the image has its own folder, disk.
    const std::string stem = fs::path(k.file).stem().string();
    EXPECT_EQ(Read("ex/" + stem + "/disk/PROG.BAS"), Read("plain/PROG.BAS")) << extracted.out;
    // one.zip and one.7z have the same stem, so the files of one would be found in place by the
    // next.
    fs::remove_all(dir_ / "out");
    fs::remove_all(dir_ / "ex");
  }
}

TEST_F(ArchivedImages, SeveralImagesAreNamedAndEachTaken) {
  Image(BuildArchive(ArchiveKind::Zip, {{"a.dsk", GoodJv1()}, {"README", kNotes}, {"sub/b.dmk", NewdosDmk()}}),
        "two.zip");
  const CliRun listed = Run({"dir", "two.zip"});
  if (!Reads(listed)) return;
  EXPECT_EQ(listed.status, 0);
  // With several images dir lists the names to use, in the form that dir accepts for a single one,
  // and this is a success. README is not counted.
  EXPECT_EQ(listed.out, "two.zip holds 2 disk images:\n  two.zip/a.dsk\n  two.zip/sub/b.dmk\n");
  const nlohmann::json json = nlohmann::json::parse(Run({"dir", "--json", "two.zip"}).out);
  EXPECT_EQ(json["images"], (nlohmann::json{"two.zip/a.dsk", "two.zip/sub/b.dmk"}));

  const CliRun b = Run({"dir", "two.zip/sub/b.dmk"});
  EXPECT_EQ(b.status, 0);
  EXPECT_EQ(b.out.substr(0, 4), "DMK\n");
  fs::create_directories(dir_ / "out");
  // A copy has to know which image is meant, so here the same archive name is an error, and the
  // message tells how to name one.
  const CliRun unnamed = Run({"copy", "-o", "out", "two.zip", "--all"});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_NE(unnamed.err.find("name one as ARCHIVE/INNER"), std::string::npos) << unnamed.err;
  const CliRun missing = Run({"dir", "two.zip/c.dsk"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no disk image of that name"), std::string::npos) << missing.err;

  const CliRun extracted = Run({"extract", "-o", "ex", "two.zip"});
  EXPECT_EQ(extracted.status, 0) << extracted.err;
  // Folders inside the archive are left out of the path: sub/b.dmk goes to ex/two/b, while the
  // report still calls it two.zip/sub/b.dmk.
  EXPECT_TRUE(fs::is_regular_file(dir_ / "ex/two/a/PROG.BAS"));
  EXPECT_TRUE(fs::is_directory(dir_ / "ex/two/b"));
  EXPECT_NE(extracted.out.find("two.zip/sub/b.dmk: listed 2"), std::string::npos) << extracted.out;
}

// A member's name is a name: "../" in it leads nowhere.
TEST_F(ArchivedImages, MemberNamesNeverLeaveTheFolder) {
  Image(BuildArchive(ArchiveKind::Zip, {{"../../evil.dsk", GoodJv1()}, {"/abs/olute.dsk", GoodJv1()}}), "bad.zip");
  const CliRun extracted = Run({"extract", "-o", "out", "bad.zip"});
  if (!Reads(extracted)) return;
  EXPECT_EQ(extracted.status, 0) << extracted.err;
  std::set<std::string> folders;
  for (const std::string& p : Tree()) {
    EXPECT_TRUE(p == "bad.zip" || p.rfind("out", 0) == 0) << p;
    if (fs::is_directory(dir_ / p)) folders.insert(p);
  }
  // Each folder comes from the last part of the member's name without its extension, so neither
  // the "../" nor the "abs" leaves a trace.
  EXPECT_EQ(folders, (std::set<std::string>{"out", "out/bad", "out/bad/evil", "out/bad/olute"}));
  // To name the member, its name is written as the archive has it. The "../../" is compared as
  // text and not resolved as a path.
  const CliRun named = Run({"dir", "bad.zip/../../evil.dsk"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out.substr(0, 4), "JV1\n");
}

// Members past the cap, a damaged archive and one nested too deep: each
// refused with its reason, nothing written for it, the run goes on.
TEST_F(ArchivedImages, RefusedMembersAndArchivesLeaveTheRunGoingOn) {
  // An archive in an archive is read, one level more is not: mixed.zip/inner.zip/in.dsk is two
  // archives deep and is listed, but mixed.zip/mid.zip/deep.zip would be the third and is refused.
  const Bytes inner = BuildArchive(ArchiveKind::Zip, {{"in.dsk", GoodJv1()}});
  const Bytes deep = BuildArchive(ArchiveKind::Zip, {{"deep.zip", inner}});
  // 33 << 20 is 34,603,008 bytes, 1 MiB past the 32 MiB cap. Being all zeros, the member packs
  // into very little, so its size shows only in what it inflates to.
  Image(BuildArchive(ArchiveKind::Zip, {{"huge.dsk", Bytes((33u << 20), 0)},
                                       {"inner.zip", inner},
                                       {"mid.zip", deep},
                                       {"packed.dsk.gz", BuildArchive(ArchiveKind::Gzip, {{"packed.dsk", GoodJv1()}})}}),
        "mixed.zip");
  Bytes damaged = BuildArchive(ArchiveKind::Zip, {{"a.dsk", GoodJv1()}, {"b.dsk", GoodJv1()}});
  // The first 60 bytes and the second half stay as they were, so the file still begins as a zip
  // does and the damage lies in between.
  for (std::size_t i = 60; i < damaged.size() / 2; ++i) damaged[i] ^= 0x5A;
  Image(damaged, "damaged.zip");
  Image(GoodJv1(), "good.dsk");

  const CliRun listed = Run({"dir", "mixed.zip"});
  if (!Reads(listed)) return;
  // The refused members go to the error output and leave the list on standard output clean.
  // packed.dsk.gz holds one image and is listed by its own name, with no inner name after it.
  EXPECT_EQ(listed.out, "mixed.zip holds 2 disk images:\n  mixed.zip/inner.zip/in.dsk\n  mixed.zip/packed.dsk.gz\n");
  EXPECT_NE(listed.err.find("mixed.zip/huge.dsk: it inflates past the 32 MiB"), std::string::npos) << listed.err;
  EXPECT_NE(listed.err.find("mixed.zip/mid.zip/deep.zip: an archive inside an archive inside an archive"),
            std::string::npos)
      << listed.err;

  const CliRun broken = Run({"dir", "damaged.zip"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("damaged"), std::string::npos) << broken.err;

  // The damaged archive comes first, so the results of the other two show that the run went on
  // after it.
  const CliRun run = Run({"extract", "-o", "out", "damaged.zip", "mixed.zip", "good.dsk"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("mixed.zip/huge.dsk: not opened: it inflates past"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("good.dsk: listed 3"), std::string::npos) << run.out;
  // The folder is named after in.dsk; the inner.zip around it adds no level.
  EXPECT_TRUE(fs::is_directory(dir_ / "out/mixed/in"));
  EXPECT_TRUE(fs::is_directory(dir_ / "out/mixed/packed.dsk"));  // the stem of packed.dsk.gz
  EXPECT_FALSE(fs::exists(dir_ / "out/mixed/huge"));
  EXPECT_FALSE(fs::exists(dir_ / "out/mixed/deep"));
  EXPECT_TRUE(fs::is_directory(dir_ / "out/good"));
}

// Many images of one archive, taken by several workers a little out of
// order: each image's files land in its own folder, for a compressed
// stream as for a zip.
TEST_F(ArchivedImages, ManyImagesOfOneArchiveEachGoToTheirFolder) {
  // Disk k holds one file named Fk, so a file that lands in another image's folder is found by its
  // name. A note after each seventh disk (k = 0, 7, 14 and so on) puts members without an image
  // between them.
  std::vector<Member> members;
  for (int k = 0; k < 40; ++k) {
    DosDisk d({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
    d.Entry(0, 0, {.name = "F" + std::to_string(k), .ext = "DAT", .records = 1, .extentBytes = Extents({Pair(3, 0, 1)})});
    members.push_back({"d" + std::to_string(k) + ".dsk", d.Image(Layout::JV3)});
    if (k % 7 == 0) members.push_back({"note" + std::to_string(k), kNotes});
  }
  for (const auto& [file, kind] : {std::pair{"many.tar.gz", ArchiveKind::TarGz}, std::pair{"many.zip", ArchiveKind::Zip}}) {
    SCOPED_TRACE(file);
    Image(BuildArchive(kind, members), file);
    const CliRun run = Run({"extract", "-o", "out", file});
    if (!Reads(run)) return;
    EXPECT_EQ(run.status, 0) << run.err;
    // The stems are many.tar and many, so the two archives use separate folders and out needs no
    // clearing between them.
    const std::string stem = fs::path(file).stem().string();
    for (int k = 0; k < 40; ++k)
      EXPECT_TRUE(fs::is_regular_file(dir_ / "out" / stem / ("d" + std::to_string(k)) / ("F" + std::to_string(k) + ".DAT")))
          << k;
  }
}

TEST_F(ArchivedImages, ExtractUnderFoldersTakesArchivesByTheirContent) {
  Image(GoodJv1(), "tree/plain.dsk");
  DosDisk imd({.tracks = 40, .sides = 1, .sectorsPerSide = 18, .doubleDensity = true});
  imd.Entry(0, 0, {.name = "PROG", .ext = "BAS", .records = 1, .extentBytes = Extents({Pair(3, 0, 1)})});
  Image(ToImd(ImdFromDisk(imd.disk())), "tree/other.imd");
  // The extension .bin says nothing of an archive, so this one can be found by its content alone.
  Image(BuildArchive(ArchiveKind::SevenZip, {{"in.dsk", GoodJv1()}}), "tree/deeper/packed.bin");
  Image(BuildArchive(ArchiveKind::Zip, {{"README", kNotes}}), "tree/docs.zip");  // no disk image: passed over
  Image(kNotes, "tree/notes.txt");
  const CliRun run = Run({"extract", "-r", "-o", "out", "tree"});
  // Reads() does not fit here: it expects a refusal with status 1, but archives met under a folder
  // are no error for a build that cannot read them.
  if (!reads_) {
    EXPECT_EQ(run.status, 0) << run.err;  // archives under a folder are passed over without a word
    return;
  }
  EXPECT_EQ(run.status, 0) << run.err << run.out;
  EXPECT_TRUE(fs::is_directory(dir_ / "out/plain.dsk"));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "out/other.imd/PROG.BAS"));
  // Under -r the archive's folder keeps its whole name, packed.bin, and the image inside it still
  // loses its extension.
  EXPECT_TRUE(fs::is_directory(dir_ / "out/deeper/packed.bin/in"));
  EXPECT_FALSE(fs::exists(dir_ / "out/docs.zip"));
  // The three are plain.dsk, other.imd and the in.dsk inside packed.bin; docs.zip and notes.txt do
  // not count.
  EXPECT_NE(run.out.find("total: 3 images"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace vorlip::testing
