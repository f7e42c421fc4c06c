// Saving the gathered file: exactly fpb bytes, the overwrite question with No
// as its default, a read-only target left alone, a replaced file that keeps
// its permission bits and no privilege, links replaced and never opened, no
// half-written file after a killed run, the one failure message, and safe
// names.
#include "commands/save_file.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/file_writer.h"
#include "support/child_process.h"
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

// A run's record: every file it writes is recorded once it holds its name,
// by either kind of temporary and placing, and not when the write fails; a
// recorded file is never replaced, also under a second name that reaches it
// (a linked folder), while a file from before the run still is.
TEST_F(SaveTest, AFileOfTheSameRunIsNeverReplaced) {
  Gather(1024, 512);
  for (Temporary temporary : {Temporary::Unnamed, Temporary::Named}) {
    for (Placing placing : {Placing::NewName, Placing::Replace}) {
      TempFolder into;
      if (placing == Placing::Replace) WriteFile(into.File("F.DAT"), Bytes(3, 1));
      std::optional<FileStamp> told;
      FileToWrite file{into.File("F.DAT"), s.filebuf.range(0, 512), 512, placing, std::nullopt, temporary,
                       [&](const FileStamp& stamp) {
                         EXPECT_FALSE(told);
                         EXPECT_EQ(StampOf(into.File("F.DAT")), stamp) << "told before it has the name";
                         told = stamp;
                       }};
      EXPECT_EQ(WriteWhole(file), "");
      EXPECT_EQ(told, StampOf(into.File("F.DAT")));
      // A save that fails tells nothing.
      told.reset();
      file.target = into.File("missing/F.DAT");
      EXPECT_NE(WriteWhole(file), "");
      EXPECT_FALSE(told);
    }
  }

  WrittenFiles run;
  const Bytes before(3, 1);
  WriteFile(folder.File("OLD.DAT"), before);
  fs::create_directory_symlink(folder.path(), folder.File("alias"));
  EXPECT_EQ(SaveAsFile(s, w, folder.File("F.DAT"), &run).outcome, SaveOutcome::Written);
  w.answers.push_back(Answer::Yes);
  EXPECT_EQ(SaveAsFile(s, w, folder.File("OLD.DAT"), &run).outcome, SaveOutcome::Written);
  EXPECT_EQ(w.messages.size(), 1u);
  Gather(1024, 100);
  for (const char* name : {"F.DAT", "alias/F.DAT", "OLD.DAT", "alias/OLD.DAT"}) {
    SCOPED_TRACE(name);
    w.answers.push_back(Answer::Yes);
    EXPECT_EQ(SaveAsFile(s, w, folder.File(name), &run).outcome, SaveOutcome::TakenByRun);
  }
  EXPECT_EQ(w.messages.size(), 1u) << "a file of the run is not asked about";
  EXPECT_EQ(ReadFile(folder.File("F.DAT")).size(), 512u);
  EXPECT_EQ(ReadFile(folder.File("OLD.DAT")).size(), 512u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"F.DAT", "OLD.DAT", "alias"}));
}

// What another writer put under a name of the run is not the run's own,
// also when it has the same number on the disk and the same size: a file
// rewritten in place, and a file removed and made anew that got the freed
// number (the file system hands it out again).
TEST_F(SaveTest, AFileOfTheRunThatAnotherWriterChangedIsNoLongerItsOwn) {
  Gather(1024, 512);
  const Bytes other(512, 0x42);
  auto settle = [] { usleep(20000); };  // past the granularity of the change time
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "removed and made anew" : "rewritten in place");
    TempFolder into;
    WrittenFiles run;
    ASSERT_EQ(SaveAsFile(s, w, into.File("F.DAT"), &run).outcome, SaveOutcome::Written);
    const FileIdentity mine = *IdentityOf(into.File("F.DAT"));
    ASSERT_TRUE(run.Holds(into.File("F.DAT")));
    settle();
    if (removed) {
      // ext4 and most others hand the freed number to the next new file.
      fs::remove(into.File("F.DAT"));
      WriteFile(into.File("F.DAT"), other);
      if (IdentityOf(into.File("F.DAT")) != mine) std::printf("note: the file system gave the new file another number\n");
    } else {
      WriteFile(into.File("F.DAT"), other);
      ASSERT_EQ(IdentityOf(into.File("F.DAT")), mine);
    }
    EXPECT_FALSE(run.Holds(into.File("F.DAT")));
    w.answers.push_back(Answer::Yes);
    EXPECT_EQ(SaveAsFile(s, w, into.File("F.DAT"), &run).outcome, SaveOutcome::Written);
    EXPECT_EQ(ReadFile(into.File("F.DAT")), Gathered());
  }
}

// Replacements held in a batch: each target keeps its old file until the
// flush, then all take their names, told in the order held; one that
// cannot take its name is told why and leaves no temporary; a batch given
// up unflushed leaves the targets as they were.
TEST_F(SaveTest, ReplacementsHeldInABatchTakeTheirNamesAtTheFlush) {
  Gather(2048, 1024);
  const Bytes old(10, 0x42);
  std::vector<std::string> told;
  auto held = [&](ReplaceBatch& batch, const std::string& name) {
    FileToWrite file{folder.File(name), s.filebuf.range(0, 1024), 1024, Placing::Replace, std::nullopt,
                     Temporary::Unnamed, nullptr};
    file.batch = &batch;
    file.placed = [&told, name](const std::string& reason) { told.push_back(name + ":" + reason); };
    if (!ReplaceBatch::Takes(file)) GTEST_SKIP() << "replacements are not held on this system";
    EXPECT_EQ(WriteWhole(file), "");
  };
  for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT", "E.DAT"}) WriteFile(folder.File(name), old);
  {
    ReplaceBatch batch;
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT"}) held(batch, name);
    EXPECT_EQ(batch.Held(), 4u);
    EXPECT_EQ(Names().size(), 9u) << "four temporaries beside the five files";
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT"}) EXPECT_EQ(ReadFile(folder.File(name)), old);
    fs::remove(folder.File("D.DAT"));
    fs::create_directory(folder.File("D.DAT"));  // no file can be renamed over a folder
    batch.Flush();
    EXPECT_EQ(batch.Held(), 0u);
  }
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0], "A.DAT:");
  EXPECT_EQ(told[1], "B.DAT:");
  EXPECT_EQ(told[2], "C.DAT:");
  EXPECT_EQ(told[3].rfind("D.DAT:cannot replace " + folder.File("D.DAT") + ": ", 0), 0u) << told[3];
  for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) EXPECT_EQ(ReadFile(folder.File(name)), Gathered());
  {
    ReplaceBatch given;
    held(given, "E.DAT");
  }
  EXPECT_EQ(told.size(), 4u);
  EXPECT_EQ(ReadFile(folder.File("E.DAT")), old);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT", "D.DAT", "E.DAT"}));
}

// A target whose name is as long as a name can be: its temporary's name is
// cut to fit, never the target's, by either kind of temporary, new or
// replacing.  Names of several bytes a character are cut where one begins.
TEST_F(SaveTest, TheLongestNameStillTakesItsFile) {
  Gather(1024, 512);
  std::string accented;
  while (accented.size() < 254) accented += "\xC3\x89";  // 127 letters, 254 bytes
  for (const std::string& name : {std::string(255, 'N'), accented + "E", std::string(200, 'M')}) {
    for (Temporary temporary : {Temporary::Unnamed, Temporary::Named}) {
      for (Placing placing : {Placing::NewName, Placing::Replace}) {
        SCOPED_TRACE(std::to_string(name.size()) + (temporary == Temporary::Named ? " named" : " unnamed") +
                     (placing == Placing::Replace ? " replacing" : " new"));
        TempFolder into;
        if (placing == Placing::Replace) WriteFile(into.File(name), Bytes(3, 1));
        FileToWrite file{into.File(name), s.filebuf.range(0, 512), 512, placing, std::nullopt, temporary, nullptr};
        EXPECT_EQ(WriteWhole(file), "");
        EXPECT_EQ(ReadFile(into.File(name)), Gathered());
        EXPECT_EQ(std::distance(fs::directory_iterator(into.path()), fs::directory_iterator()), 1);
      }
    }
  }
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

// What the replaced file passes on: its permission bits 0777 and nothing
// more; a link passes on nothing and is replaced, not followed.
TEST_F(SaveTest, ReplacingNeverHandsOutPrivilege) {
  Gather(1024, 512);
  const mode_t umaskWas = ::umask(022);
  const struct {
    ::mode_t before, after;
  } modes[] = {{06755, 0755}, {04777, 0777}, {02750, 0750}, {01666, 0666}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.before);
    WriteFile(folder.File("F.DAT"), Bytes(10, 1));
    ASSERT_EQ(::chmod(folder.File("F.DAT").c_str(), m.before), 0);
    w.answers.push_back(Answer::Yes);
    EXPECT_EQ(Save("F.DAT").outcome, SaveOutcome::Written);
    struct stat st;
    ASSERT_EQ(::lstat(folder.File("F.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, m.after);
    EXPECT_EQ(ReadFile(folder.File("F.DAT")), Gathered());
  }
  ::umask(umaskWas);
}

// Watches files for being opened.
class OpenWatch {
 public:
  OpenWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~OpenWatch() { ::close(fd_); }
  bool Add(const std::string& path) { return fd_ >= 0 && ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) >= 0; }
  bool AnyOpened() {
    char buffer[4096];
    return ::read(fd_, buffer, sizeof buffer) > 0;
  }

 private:
  int fd_;
};

TEST_F(SaveTest, ALinkAtTheNameIsReplacedWithoutBeingOpenedOrFollowed) {
  Gather(1024, 512);
  TempFolder elsewhere;
  const std::string outside = elsewhere.File("outside.txt"), pipe = elsewhere.File("pipe");
  WriteFile(outside, Bytes(10, 9));
  ASSERT_EQ(::chmod(outside.c_str(), 06777), 0);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  // A device of the test's own (the null device under another name), so that
  // the watch sees only opens through this link and not every other process
  // opening /dev/null.  Where no device can be made, the link goes to
  // /dev/null itself and only what is left at the name is checked.
  std::string device = elsewhere.File("null");
  const bool ownDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  if (!ownDevice) device = "/dev/null";
  const mode_t umaskWas = ::umask(027);
  for (const std::string& to : {outside, pipe, device, elsewhere.File("missing")}) {
    SCOPED_TRACE(to);
    OpenWatch watch;
    const bool watched = (to != device || ownDevice) && watch.Add(to);
    fs::remove(folder.File("LINK.DAT"));
    fs::create_symlink(to, folder.File("LINK.DAT"));
    w.answers.push_back(Answer::Yes);
    EXPECT_EQ(Save("LINK.DAT").outcome, SaveOutcome::Written);
    if (watched) {
      EXPECT_FALSE(watch.AnyOpened()) << "the link's target was opened";
    }
    struct stat st;
    ASSERT_EQ(::lstat(folder.File("LINK.DAT").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0640u);  // 0666 less the umask
    EXPECT_EQ(ReadFile(folder.File("LINK.DAT")), Gathered());
  }
  ::umask(umaskWas);
  EXPECT_EQ(ReadFile(outside), Bytes(10, 9));
  EXPECT_EQ(fs::status(outside).permissions(), static_cast<fs::perms>(06777));
  EXPECT_EQ(fs::status(device).type(), fs::file_type::character);
  EXPECT_EQ(Names(), std::vector<std::string>{"LINK.DAT"});
}

TEST_F(SaveTest, OnlyFilesAndLinksAreReplaced) {
  Gather(1024, 512);
  ASSERT_EQ(::mkfifo(folder.File("PIPE.DAT").c_str(), 0666), 0);
  w.answers.push_back(Answer::Yes);
  SaveResult r = Save("PIPE.DAT");
  EXPECT_EQ(r.outcome, SaveOutcome::Failed);
  EXPECT_NE(r.reason.find("not a regular file"), std::string::npos) << r.reason;
  EXPECT_EQ(fs::status(folder.File("PIPE.DAT")).type(), fs::file_type::fifo);
}

// A run killed while it writes: the child gets SIGKILL from its file size
// limit handler after the first 64 KiB of a 1 MiB file.
void KilledWhileWriting(const std::function<void()>& write) {
  ChildEnd end = RunInChild([&] {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 64 << 10;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, [](int) { ::raise(SIGKILL); });
    write();
    return 0;
  });
  EXPECT_EQ(end.signal, SIGKILL) << "exit status " << end.exitStatus << (end.timedOut ? ", timed out" : "");
}

TEST_F(SaveTest, AKilledRunLeavesNoFileUnderTheNameAndNoTemporaryAfterTheNextRun) {
  Gather(1 << 20, 1 << 20);
  const Bytes old(1000, 0x42);
  for (Temporary temporary : {Temporary::Unnamed, Temporary::Named}) {
    SCOPED_TRACE(temporary == Temporary::Unnamed ? "unnamed" : "named");
    TempFolder into;
    WriteFile(into.File("OLD.DAT"), old);
    for (const char* name : {"NEW.DAT", "OLD.DAT"}) {
      KilledWhileWriting([&] {
        FileToWrite file{into.File(name), s.filebuf.range(0, 1 << 20), 1 << 20, Placing::NewName, std::nullopt,
                         temporary, nullptr};
        if (std::string(name) == "OLD.DAT") file.placing = Placing::Replace;
        WriteWhole(file);
      });
    }
    EXPECT_FALSE(fs::exists(into.File("NEW.DAT")));
    EXPECT_EQ(ReadFile(into.File("OLD.DAT")), old);
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(into.path())) temporaries += IsTemporaryName(e.path().filename().string());
    // An unnamed file goes with its process; of the named ones, the second
    // run has removed the first one's.
    EXPECT_EQ(temporaries, temporary == Temporary::Unnamed ? 0 : 1);
    // The next save into the folder clears what the killed runs left.
    Gather(1024, 512);
    EXPECT_EQ(SaveAsFile(s, w, into.File("NEXT.DAT")).outcome, SaveOutcome::Written);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(into.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"NEXT.DAT", "OLD.DAT"}));
    Gather(1 << 20, 1 << 20);
  }
}

TEST_F(SaveTest, TemporariesOfRunningProcessesAndOtherFilesStay) {
  Gather(1024, 512);
  const std::string mine = ".F.DAT.vorlip-" + std::to_string(::getpid()) + "-0123456789abcdef.part";
  const std::string running = ".F.DAT.vorlip-1-0123456789abcdef.part";  // process 1 always runs
  for (const std::string& name : {mine, running, std::string(".F.DAT.vorlip-99999999-0123.part"),
                                  std::string(".F.DAT.0123456789abcdef.part"), std::string("F.part")}) {
    WriteFile(folder.File(name), Bytes(3, 1));
  }
  EXPECT_TRUE(IsTemporaryName(mine));
  EXPECT_FALSE(IsTemporaryName("F.part"));
  EXPECT_EQ(Save("NEW.DAT").outcome, SaveOutcome::Written);
  EXPECT_EQ(Names().size(), 6u);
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
      {"\xA0\xC9\xFF.", "\xC2\xA0\xC3\x89\xC3\xBF."},  // Latin-1 characters written as UTF-8
      {"\x80\x9B\x9F.\xA0", "___.\xC2\xA0"},               // C1 controls
      {"<A>|\"?*.B", "_A_____.B"},                          // what Windows refuses
      {"CON", "_CON"},
      {"con.txt", "_con.txt"},
      {"Aux.", "_Aux."},
      {"NUL.TAR.GZ", "_NUL.TAR.GZ"},
      {"prn.BAS", "_prn.BAS"},
      {"COM1.DAT", "_COM1.DAT"},
      {"lpt9", "_lpt9"},
      {"COM\xB9.X", "_COM\xC2\xB9.X"},  // superscript one counts as a digit there
      {"CONX.DAT", "CONX.DAT"},
      {"COM10.DAT", "COM10.DAT"},
      {"XCON.DAT", "XCON.DAT"},
      {"LPT.DAT", "LPT.DAT"},
      {".", "_"},
      {"..", "_"},
#ifdef _WIN32
      {"...", "___"},
      {"EMPTY.", "EMPTY_"},
#else
      {"...", "..."},
      {"EMPTY.", "EMPTY."},
#endif
  };
  for (const auto& [name, safe] : rows) EXPECT_EQ(SafeFileName(name), safe) << name;
}

// Names of this machine keep their characters but for the same rules.
TEST(SafeFileName, RulesForNamesOfThisMachine) {
  const std::pair<std::string, std::string> rows[] = {
      {"\xC3\x84rger \xE2\x82\xAC", "\xC3\x84rger \xE2\x82\xAC"},
      {"a\xC2\x9B\xC2\xA0z", "a_\xC2\xA0z"},
      {"x/y:z?", "x_y_z_"},
      {"com\xC2\xB2.old", "_com\xC2\xB2.old"},
      {"..", "_"},
      // Format characters as controls: a right-to-left override, a zero-width
      // space, the line and paragraph separators, a tag; bytes not UTF-8 stay.
      {"evil\xE2\x80\xAEgpj.dsk", "evil_gpj.dsk"},
      {"a\xE2\x80\x8B" "b\xE2\x80\xA8" "c\xE2\x80\xA9" "d", "a_b_c_d"},
      {"t\xF3\xA0\x80\x81", "t_"},
      {"raw\xE2\x80", "raw\xE2\x80"},
  };
  for (const auto& [name, safe] : rows) EXPECT_EQ(SafeNameFromUtf8(name), safe) << name;
}

}  // namespace
}  // namespace vorlip::testing
