// Opening and loading an image file: the open-error cases, the buffers after
// loading, the size limit, and that the image file itself is never changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "commands/commands.h"
#include "support/child_process.h"
#include "support/image_fixture.h"

namespace vorlip::testing {
namespace {

namespace fs = std::filesystem;

const Message kOpenError{"Error encountered while trying to open file, please retry.", "Text Editor", Buttons::Ok,
                         Icon::Warning, Answer::Ok};

class OpenFileTest : public ImageTest {
 protected:
  // OpenFile of `path` must show the open-error message once, leave no file
  // open, and a later LoadImage must fail without a message.
  void ExpectOpenError(const std::string& path) {
    OpenFile(s, w, path);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0], kOpenError);
    EXPECT_FALSE(s.imagefile);
    EXPECT_THROW(LoadImage(s, w), RunTimeFailure);
    EXPECT_EQ(w.messages.size(), 1u);
  }
};

TEST_F(OpenFileTest, MissingFileShowsTheOpenErrorAndCreatesNothing) {
  std::string path = folder.File("nothing-here.dsk");
  ExpectOpenError(path);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(OpenFileTest, FolderShowsTheOpenError) {
  fs::create_directory(folder.File("sub.dsk"));
  ExpectOpenError(folder.File("sub.dsk"));
}

TEST_F(OpenFileTest, EmptyNameShowsTheOpenError) { ExpectOpenError(""); }

TEST_F(OpenFileTest, PipeShowsTheOpenErrorWithoutBlocking) {
  std::string path = folder.File("pipe.dsk");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ExpectOpenError(path);
}

TEST_F(OpenFileTest, UnreadableFileShowsTheOpenError) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  std::string path = folder.File("locked.dsk");
  WriteFile(path, Bytes(100, 1));
  fs::permissions(path, fs::perms::none);
  ExpectOpenError(path);
}

TEST_F(OpenFileTest, NamesTheFileSystemCannotOpenShowTheOpenError) {
  WriteFile(folder.File("plain.dsk"), Bytes(10, 1));
  ExpectOpenError(folder.File("plain.dsk/inner.dsk"));  // a file used as a folder
  w.messages.clear();
  ExpectOpenError(folder.File(std::string(5000, 'n') + ".dsk"));  // too long a name
  w.messages.clear();
  ASSERT_EQ(::symlink("/dev/zero", folder.File("device.dsk").c_str()), 0);
  ExpectOpenError(folder.File("device.dsk"));  // a device behind a link
}

TEST_F(OpenFileTest, AFailedOpenClosesTheFileOpenedBefore) {
  Open(Bytes(100, 1));
  ASSERT_TRUE(s.imagefile);
  ExpectOpenError(folder.File("missing.dsk"));
}

TEST_F(ImageTest, LoadingFillsTheBuffersAndClosesTheFile) {
  Bytes image(1000);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13 + 1);
  s.fpa = 77;
  s.datamarkDmk = 0xFA;
  s.datamarkjv = 32;
  s.dmkflag = 1;
  s.filebuf.bytes().assign(5000, 0xEE);
  Load(image);

  EXPECT_EQ(s.fileend, 1000);
  Bytes expected = image;
  expected.push_back(0);
  EXPECT_EQ(Contents(s.diskbuf), expected);
  EXPECT_EQ(Contents(s.filebuf), Bytes(1001, 0));
  EXPECT_FALSE(s.imagefile);
  EXPECT_EQ(s.fpa, 0);
  EXPECT_EQ(s.datamarkDmk, 0);
  EXPECT_EQ(s.datamarkjv, 0);
  EXPECT_EQ(s.dmkflag, 0);
  EXPECT_EQ(s.jv1, 1);
  EXPECT_EQ(w.clears, 1);
  EXPECT_TRUE(w.messages.empty());
}

TEST_F(ImageTest, AnEmptyFileLoadsAsOneZeroByte) {
  Load({});
  EXPECT_EQ(s.fileend, 0);
  EXPECT_EQ(Contents(s.diskbuf), Bytes(1, 0));
  EXPECT_EQ(Contents(s.filebuf), Bytes(1, 0));
}

// No image may be larger than 32 MiB: a larger file is refused when it is
// opened, with the open-error message, before anything is read or
// allocated; the previous image stays in the buffers.
TEST_F(ImageTest, AFileAbove32MiBIsRefusedWhenOpened) {
  Load(Bytes(300, 7));
  const std::string big = folder.File("big.dsk");
  const struct {
    unsigned long long size;
    bool opens;
  } sizes[] = {{32ull << 20, true}, {(32ull << 20) + 1, false}, {33ull << 20, false}, {2147483647ull, false}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.size);
    WriteFile(big, {});
    std::error_code ec;
    fs::resize_file(big, c.size, ec);  // sparse: takes no room on disk
    if (ec) GTEST_SKIP() << "cannot make a large sparse file here: " << ec.message();
    w.messages.clear();
    const std::string reason = OpenFile(s, w, big);
    EXPECT_EQ(static_cast<bool>(s.imagefile), c.opens);
    if (c.opens) {
      EXPECT_EQ(reason, "");
      EXPECT_TRUE(w.messages.empty());
      continue;
    }
    EXPECT_NE(reason.find(std::to_string(c.size) + " bytes"), std::string::npos) << reason;
    EXPECT_EQ(w.messages, std::vector<Message>{kOpenError});
    EXPECT_EQ(s.fileend, 300);
    EXPECT_EQ(s.diskbuf.size(), 301);
  }
}

// A pipe put where the image was, after the path was checked, must not hold
// the open: the file is opened without waiting and checked once open.  The
// child is killed when it hangs.
TEST_F(ImageTest, OpeningAPipeDoesNotWait) {
  const std::string pipe = folder.File("pipe.dsk");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ChildEnd end = RunInChild(
      [&] {
        std::string reason;
        std::FILE* f = OpenImageFile(pipe, reason);
        return f == nullptr && reason == "not a regular file" ? 0 : 1;
      },
      std::chrono::seconds(10));
  EXPECT_FALSE(end.timedOut) << "the open waited for a writer";
  EXPECT_EQ(end.exitStatus, 0);
}

// The Open command, run to its end on a real image, leaves the image file's
// bytes, permissions and modification time exactly as they were; a
// read-only image opens normally.
TEST_F(ImageTest, OpenNeverChangesTheImageFile) {
  Disk disk = StandardDisk({.tracks = 40, .sides = 1, .sectorsPerSide = 10});
  PutEntry(disk, 172, 0, DirEntry{});
  Bytes image = ToJv3(disk);
  std::string path = folder.File("readonly.dsk");
  WriteFile(path, image);
  const auto stamp = fs::last_write_time(path) - std::chrono::hours(24 * 400);
  fs::last_write_time(path, stamp);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  w.dialogAnswers.push_back(path);
  OpenResult result = OpenCommand(s, w);
  EXPECT_EQ(result.outcome, OpenOutcome::Listed) << result.error;
  EXPECT_EQ(s.List1.ListCount(), 1);

  EXPECT_EQ(ReadFile(path), image);
  EXPECT_EQ(fs::last_write_time(path), stamp);
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(s.imagefile);
}

// Nothing of a previous image's track tables survives into the next image's
// geometry beyond its own tracks.
TEST_F(ImageTest, ANewLoadClearsTheTrackTablesOfThePreviousImage) {
  Disk big = StandardDisk({.tracks = 80, .sides = 2, .sectorsPerSide = 18, .doubleDensity = true});
  ASSERT_EQ(Analyse(ToDmk(big)), Container::DMK);
  ASSERT_EQ(s.tracks, 80);
  ASSERT_EQ(s.trkstartsec.at(79), 79 * 36);

  ASSERT_EQ(Analyse(ToJv3(StandardDisk({.tracks = 35, .sides = 1, .sectorsPerSide = 10}))), Container::JV3);
  EXPECT_EQ(s.tracks, 35);
  for (int t = 0; t < 35; ++t) {
    EXPECT_EQ(s.secpertrk.at(t), 10) << t;
    EXPECT_EQ(s.trkstartsec.at(t), 10 * t) << t;
  }
  for (int t = 35; t < kTrackTableSize; ++t) {
    EXPECT_EQ(s.secpertrk.at(t), 0) << t;
    EXPECT_EQ(s.trkstartsec.at(t), 0) << t;
  }

  // A JV1 image of 40 tracks after an 80-track one.
  ASSERT_EQ(Analyse(ToJv1(Jv1Disk(80))), Container::JV1);
  ASSERT_EQ(Analyse(ToJv1(Jv1Disk(40))), Container::JV1);
  for (int t = 40; t < kTrackTableSize; ++t) {
    EXPECT_EQ(s.secpertrk.at(t), 0) << t;
    EXPECT_EQ(s.trkstartsec.at(t), 0) << t;
  }
}

}  // namespace
}  // namespace vorlip::testing
