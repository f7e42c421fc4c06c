// Saving the gathered file: exactly fpb bytes, the overwrite question with No
// as its default, a read-only target left alone, a replaced file that keeps
// its permission bits, the one failure message, and safe names.
#include "commands/save_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "support/image_fixture.h"
#include "testkit/fake_window.h"

namespace vorlip::testing {
namespace {

namespace fs = std::filesystem;

class SaveTest : public ::testing::Test {
 protected:
  // filebuf holds `size` bytes of which the first `fpb` are the file.
  void Gather(int size, int fpb) {
    s.filebuf.bytes().assign(static_cast<std::size_t>(size), 0);
    for (int i = 0; i < size; ++i) s.filebuf.bytes()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 13 + 1);
    s.fpb = fpb;
  }
  Bytes Gathered() const {
    return Bytes(s.filebuf.bytes().begin(), s.filebuf.bytes().begin() + static_cast<long>(s.fpb));
  }
  SaveResult Save(const std::string& name) { return SaveAsFile(s, w, folder.File(name)); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::perms Perms(const std::string& name) const { return fs::status(folder.File(name)).permissions(); }

  TempFolder folder;
  State s;
  FakeWindow w;
};

TEST_F(SaveTest, NewFileHoldsExactlyTheGatheredBytes) {
  Gather(2000, 768);
  EXPECT_EQ(Save("PROG.BAS").outcome, SaveOutcome::Written);
  EXPECT_EQ(ReadFile(folder.File("PROG.BAS")), Gathered());
  EXPECT_EQ(ReadFile(folder.File("PROG.BAS")).size(), 768u);
  EXPECT_TRUE(w.messages.empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"PROG.BAS"});
}

TEST_F(SaveTest, NothingGatheredWritesAnEmptyFile) {
  Gather(10, 0);
  EXPECT_EQ(Save("EMPTY.").outcome, SaveOutcome::Written);
  EXPECT_TRUE(ReadFile(folder.File("EMPTY.")).empty());
  EXPECT_EQ(Names(), std::vector<std::string>{"EMPTY."});
}

TEST_F(SaveTest, OverwriteQuestionHasNoAsItsDefault) {
  Gather(1024, 512);
  const Bytes old(100, 0x42);
  WriteFile(folder.File("F.DAT"), old);
  const auto written = fs::last_write_time(folder.File("F.DAT"));

  // Nothing scripted: the default button answers.
  EXPECT_EQ(Save("F.DAT").outcome, SaveOutcome::Declined);
  w.answers.push_back(Answer::No);
  EXPECT_EQ(Save("F.DAT").outcome, SaveOutcome::Declined);
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[0], (Message{"Overwrite existing file?", "Vorlip", Buttons::YesNo, Icon::Question, Answer::No}));
  EXPECT_EQ(w.messages[1], w.messages[0]);
  EXPECT_EQ(ReadFile(folder.File("F.DAT")), old);
  EXPECT_EQ(fs::last_write_time(folder.File("F.DAT")), written);
  EXPECT_EQ(Names(), std::vector<std::string>{"F.DAT"});
}

TEST_F(SaveTest, YesReplacesALongerFileWholeAndKeepsItsPermissionBits) {
  Gather(4096, 768);
  for (fs::perms bits : {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                         fs::perms::owner_write | fs::perms::others_read | fs::perms::others_write}) {
    WriteFile(folder.File("F.DAT"), Bytes(3000, 0x42));
    fs::permissions(folder.File("F.DAT"), bits);
    w.answers.push_back(Answer::Yes);
    EXPECT_EQ(Save("F.DAT").outcome, SaveOutcome::Written);
    EXPECT_EQ(ReadFile(folder.File("F.DAT")), Gathered());
    EXPECT_EQ(Perms("F.DAT"), bits);
    EXPECT_EQ(Names(), std::vector<std::string>{"F.DAT"});  // no temporary left beside it
    fs::permissions(folder.File("F.DAT"), fs::perms::owner_all);
  }
  EXPECT_EQ(w.messages.size(), 2u);  // the two questions and nothing else
}

TEST_F(SaveTest, ReadOnlyTargetIsLeftAsItWas) {
  // Tests may run as the superuser, whom permissions do not stop: the rule
  // goes by the permission bits.
  Gather(1024, 512);
  const Bytes old(100, 0x42);
  WriteFile(folder.File("RO.DAT"), old);
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(folder.File("RO.DAT"), readOnly);

  w.answers.push_back(Answer::Yes);
  SaveResult r = Save("RO.DAT");
  EXPECT_EQ(r.outcome, SaveOutcome::Failed);
  EXPECT_FALSE(r.reason.empty());
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[0], messages::Overwrite());
  EXPECT_EQ(w.messages[1], (Message{"Error occurred while trying to close file, please retry.", "Vorlip", Buttons::Ok,
                                    Icon::Warning, Answer::Ok}));
  EXPECT_EQ(ReadFile(folder.File("RO.DAT")), old);
  EXPECT_EQ(Perms("RO.DAT"), readOnly);
  EXPECT_EQ(Names(), std::vector<std::string>{"RO.DAT"});
}

// Writes past 4096 bytes fail while one of these lives.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    ok_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved_;
    small.rlim_cur = 4096;
    ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  void (*previous_)(int) = nullptr;
  bool ok_ = false;
};

TEST_F(SaveTest, WriteFailingHalfWayLeavesTheOldFileWhole) {
  Gather(65536, 65536);
  const Bytes old(1000, 0x42);
  WriteFile(folder.File("OLD.DAT"), old);
  SaveResult replaced, created;
  {
    FileSizeLimit limit;
    ASSERT_TRUE(limit.ok());
    w.answers.push_back(Answer::Yes);
    replaced = Save("OLD.DAT");
    created = Save("NEW.DAT");
  }
  EXPECT_EQ(replaced.outcome, SaveOutcome::Failed);
  EXPECT_EQ(created.outcome, SaveOutcome::Failed);
  EXPECT_EQ(w.messages, (std::vector<Message>{messages::Overwrite(), messages::SaveFailed(), messages::SaveFailed()}));
  EXPECT_EQ(ReadFile(folder.File("OLD.DAT")), old);
  EXPECT_EQ(Names(), std::vector<std::string>{"OLD.DAT"});  // no half-written file anywhere
}

TEST_F(SaveTest, FailuresShowTheOneMessageAndLeaveNothingBehind) {
  Gather(1024, 512);
  fs::create_directory(folder.File("FOLDER"));
  struct Row {
    std::string path;
    std::size_t messages;  // the overwrite question comes first where the name exists
  };
  const Row rows[] = {{folder.File("missing/F.DAT"), 1}, {folder.File("FOLDER"), 2}};
  for (const Row& row : rows) {
    w.messages.clear();
    w.answers.push_back(Answer::Yes);
    EXPECT_EQ(SaveAsFile(s, w, row.path).outcome, SaveOutcome::Failed) << row.path;
    ASSERT_EQ(w.messages.size(), row.messages) << row.path;
    EXPECT_EQ(w.messages.back(), messages::SaveFailed());
    w.answers.clear();
  }
  EXPECT_TRUE(fs::is_directory(folder.File("FOLDER")));
  EXPECT_TRUE(fs::is_empty(folder.File("FOLDER")));
  EXPECT_EQ(Names(), std::vector<std::string>{"FOLDER"});
}

TEST(SafeFileName, KeepsTheNameInItsFolder) {
  const std::pair<std::string, std::string> rows[] = {
      {"PROG.BAS", "PROG.BAS"},
      {"PROG.", "PROG."},
      {"../X.Y", ".._X.Y"},
      {"A\\B.C", "A_B.C"},
      {"C:X.Y", "C_X.Y"},
      {std::string("\x01\x1F\x7F.\t", 5), "___._"},
      {std::string("\0.", 2), "_."},
      {"\x80\xA0\xC9\xFF.", "\xC2\x80\xC2\xA0\xC3\x89\xC3\xBF."},  // Latin-1 characters written as UTF-8
      {".", "_"},
      {"..", "_"},
      {"...", "..."},
  };
  for (const auto& [name, safe] : rows) EXPECT_EQ(SafeFileName(name), safe) << name;
}

}  // namespace
}  // namespace vorlip::testing
