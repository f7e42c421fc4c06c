#include "commands/file_writer.h"

// Replacements are held and flushed together where a file's write-out can
// be started on its own.
#if defined(__linux__)
#define VORLIP_BATCH_REPLACING 1
#else
#define VORLIP_BATCH_REPLACING 0
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "state/file_path.h"

namespace vorlip {

namespace fs = std::filesystem;

namespace {

// Temporaries are named ".TARGET.vorlip-PID-RANDOM.part", so that the
// process that made one can be told.
constexpr const char* kMark = ".vorlip-";
constexpr const char* kEnd = ".part";

long ProcessId() {
#ifdef _WIN32
  return static_cast<long>(::_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

// The command line writes the files of several images at once, from
// threads of its own: the state shared by every save is guarded.
std::mutex shared;

// The longest name of a file that the usual file systems take (in bytes,
// and in UTF-16 units on Windows).
constexpr std::size_t kLongestName = 255;

// A fresh name for a temporary beside `target`: ".TARGET.vorlip-PID-RANDOM.part",
// with as much of TARGET as the longest name leaves room for (cut where a
// character begins), so that the temporary's name is never too long where
// the target's is not.
std::string TemporaryName(const fs::path& target) {
  static std::mt19937_64 random{std::random_device{}()};
  unsigned long long number;
  {
    std::lock_guard<std::mutex> lock(shared);
    number = random();
  }
  char tail[64];
  std::snprintf(tail, sizeof tail, "%s%ld-%016llx%s", kMark, ProcessId(), number, kEnd);
  std::string kept = TextFromPath(target.filename());
  const std::size_t room = kLongestName - 1 - std::strlen(tail);
  if (kept.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
    kept.resize(cut);
  }
  return "." + kept + tail;
}

// The process that made the temporary `fileName`, when it is one.
std::optional<long> TemporaryOwner(const std::string& fileName) {
  const std::size_t end = std::strlen(kEnd);
  if (fileName.size() < 2 + end || fileName[0] != '.' || fileName.compare(fileName.size() - end, end, kEnd) != 0)
    return std::nullopt;
  const std::size_t mark = fileName.rfind(kMark);
  if (mark == std::string::npos || mark == 0) return std::nullopt;
  std::size_t at = mark + std::strlen(kMark);
  long pid = 0;
  std::size_t digits = 0;
  for (; at < fileName.size() && fileName[at] >= '0' && fileName[at] <= '9' && digits < 10; ++at, ++digits)
    pid = pid * 10 + (fileName[at] - '0');
  if (digits == 0 || at >= fileName.size() || fileName[at] != '-') return std::nullopt;
  std::size_t hex = 0;
  for (++at; at < fileName.size() && std::isxdigit(static_cast<unsigned char>(fileName[at])); ++at) ++hex;
  if (hex != 16 || at + end != fileName.size()) return std::nullopt;
  return pid;
}

bool StillRunning(long pid) {
#ifdef _WIN32
  (void)pid;
  return false;  // the file of a running writer is open and cannot be removed
#else
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

// Once per folder and run: temporaries whose maker no longer runs.
void RemoveStaleTemporaries(const fs::path& folder) {
  static std::set<fs::path> cleaned;
  std::error_code ec;
  {
    std::lock_guard<std::mutex> lock(shared);
    if (!cleaned.insert(fs::absolute(folder, ec).lexically_normal()).second) return;
  }
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::optional<long> owner = TemporaryOwner(TextFromPath(it->path().filename()));
    if (!owner || *owner == ProcessId() || StillRunning(*owner)) continue;
    std::error_code ignored;
    if (fs::is_regular_file(fs::symlink_status(it->path(), ignored))) fs::remove(it->path(), ignored);
  }
}

std::string Failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// Held while a file takes its name and until it has been told, when asked.
std::unique_lock<std::mutex> NamingLock(const FileToWrite& file) {
  return file.naming ? std::unique_lock<std::mutex>(*file.naming) : std::unique_lock<std::mutex>();
}

#ifdef _WIN32

FileIdentity IdentityFromInformation(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(const fs::path& path) {
  HANDLE h = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  if (!known) return std::nullopt;
  return info;
}

FileStamp StampFromInformation(const BY_HANDLE_FILE_INFORMATION& info) {
  const std::uint64_t written =
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  return {IdentityFromInformation(info), (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
          static_cast<std::int64_t>(written * 100)};
}

std::string WriteNamed(const FileToWrite& file) {
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = file.target.parent_path() / PathFromText(TemporaryName(file.target));
    fd = ::_wopen(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) return Failure("cannot create a file in " + TextFromPath(file.target.parent_path()));
  }
  if (fd < 0) return Failure("cannot create a file in " + TextFromPath(file.target.parent_path()));
  std::string reason;
  for (std::size_t done = 0; done < file.count && reason.empty();) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(file.count - done, 1u << 30));
    const int wrote = ::_write(fd, file.bytes + done, chunk);
    if (wrote <= 0)
      reason = Failure("cannot write " + TextFromPath(file.target));
    else
      done += static_cast<std::size_t>(wrote);
  }
  if (reason.empty() && file.placing == Placing::Replace && ::_commit(fd) != 0)
    reason = Failure("cannot flush " + TextFromPath(file.target));
  if (::_close(fd) != 0 && reason.empty()) reason = Failure("cannot close " + TextFromPath(file.target));
  if (reason.empty()) {
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    if (file.placing == Placing::Replace) flags |= MOVEFILE_REPLACE_EXISTING;
    std::unique_lock<std::mutex> naming = NamingLock(file);
    if (!::MoveFileExW(temp.c_str(), file.target.c_str(), flags)) {
      reason = "cannot give the file the name " + TextFromPath(file.target) + ": " +
               std::system_category().message(static_cast<int>(::GetLastError()));
    } else if (file.afterNaming) {
      // Taken by the name at once: Windows keeps no handle of the file
      // across the move.
      if (std::optional<BY_HANDLE_FILE_INFORMATION> info = InformationOf(file.target))
        file.afterNaming(StampFromInformation(*info));
    }
  }
  if (!reason.empty()) ::_wremove(temp.c_str());
  return reason;
}

std::string WriteUnnamedOrNamed(const FileToWrite& file) { return WriteNamed(file); }

#else
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  bool Close() {
    int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The target's folder, opened once: the temporary is made, named and
// renamed relative to it, so that a folder whose path is near the longest
// path the system takes still holds temporaries with names longer than
// the target's.
struct Folder {
  Descriptor fd;
  std::string error;  // why it could not be opened

  explicit Folder(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
#ifdef O_PATH
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;  // needs no right to read the folder
#else
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    fd = Descriptor(::open(folder.c_str(), flags));
    if (fd.get() < 0) error = Failure("cannot open the folder " + TextFromPath(folder));
  }
};

std::string NameIn(const FileToWrite& file) { return file.target.filename().string(); }

// The bytes and the mode; for a replacement written on its own also the
// flush to the disk.
std::string Fill(int fd, const FileToWrite& file, bool flush) {
  if (file.mode && ::fchmod(fd, static_cast<mode_t>(*file.mode & fs::perms::all)) != 0)
    return Failure("cannot set the mode of " + TextFromPath(file.target));
  for (std::size_t done = 0; done < file.count;) {
    const ssize_t wrote = ::write(fd, file.bytes + done, std::min<std::size_t>(file.count - done, SSIZE_MAX));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote == 0) errno = ENOSPC;
    if (wrote <= 0) return Failure("cannot write " + TextFromPath(file.target));
    done += static_cast<std::size_t>(wrote);
  }
  if (flush && ::fsync(fd) != 0) return Failure("cannot flush " + TextFromPath(file.target));
  return "";
}

FileStamp StampFromStat(const struct stat& st) {
  return {{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// Tells the stamp of the file `fd` once it holds its name, when asked to.
// Taking the name changes the file's change time, so the stamp is taken
// after it; a file whose stamp cannot be taken is simply not told.
void TellStamp(int fd, const FileToWrite& file) {
  struct stat st;
  if (file.afterNaming && ::fstat(fd, &st) == 0) file.afterNaming(StampFromStat(st));
}

// A new file is made with 0666 less the umask; a mode of its own is set later.
mode_t CreationMode(const FileToWrite& file) { return file.mode ? 0600 : 0666; }

// Makes a named temporary in the folder; its name in `temp`.
Descriptor CreateTemporary(const Folder& folder, const FileToWrite& file, std::string& temp, std::string& reason) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp = TemporaryName(file.target);
    int fd = ::openat(folder.fd.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      CreationMode(file));
    if (fd >= 0) return Descriptor(fd);
    if (errno != EEXIST) break;
  }
  reason = Failure("cannot create a file in " + TextFromPath(file.target.parent_path()));
  return Descriptor();
}

// Moves the whole temporary `temp` to the target's name.
std::string Publish(const Folder& folder, const std::string& temp, const FileToWrite& file) {
  const int at = folder.fd.get();
  const std::string name = NameIn(file);
  if (file.placing == Placing::Replace)
    return ::renameat(at, temp.c_str(), at, name.c_str()) == 0 ? "" : Failure("cannot replace " + TextFromPath(file.target));
#ifdef RENAME_NOREPLACE
  if (::renameat2(at, temp.c_str(), at, name.c_str(), RENAME_NOREPLACE) == 0) return "";
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return Failure("cannot create " + TextFromPath(file.target));
#endif
  // A file system that cannot rename without replacing: a hard link keeps the name's owner.
  if (::linkat(at, temp.c_str(), at, name.c_str(), 0) == 0) {
    ::unlinkat(at, temp.c_str(), 0);
    return "";
  }
  if (errno == EEXIST) return Failure("cannot create " + TextFromPath(file.target));
  struct stat st;
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return "cannot create " + TextFromPath(file.target) + ": it has appeared meanwhile";
  return ::renameat(at, temp.c_str(), at, name.c_str()) == 0 ? "" : Failure("cannot create " + TextFromPath(file.target));
}

std::string WriteNamed(const FileToWrite& file) {
  const Folder folder(file.target);
  if (!folder.error.empty()) return folder.error;
  std::string temp, reason;
  Descriptor d = CreateTemporary(folder, file, temp, reason);
  if (d.get() < 0) return reason;
  reason = Fill(d.get(), file, file.placing == Placing::Replace);
  if (reason.empty()) {
    std::unique_lock<std::mutex> naming = NamingLock(file);
    reason = Publish(folder, temp, file);
    if (reason.empty()) TellStamp(d.get(), file);
  }
  if (!reason.empty()) ::unlinkat(folder.fd.get(), temp.c_str(), 0);
  if (!d.Close() && reason.empty()) reason = Failure("cannot close " + TextFromPath(file.target));
  return reason;
}

// Gives the unnamed file `fd` the name `to` in the folder; false with errno
// set when that fails.
bool LinkUnnamed(int fd, const Folder& folder, const std::string& to) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder.fd.get(), to.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return ::linkat(fd, "", folder.fd.get(), to.c_str(), AT_EMPTY_PATH) == 0;  // without /proc
}

enum class Tried { Done, Failed, NotSupported };

Tried WriteUnnamed(const FileToWrite& file, std::string& reason) {
#ifdef O_TMPFILE
  const Folder folder(file.target);
  if (!folder.error.empty()) return Tried::NotSupported;  // the named way tells why
  int fd = ::openat(folder.fd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, CreationMode(file));
  if (fd < 0) return Tried::NotSupported;  // the named way tells why, if it fails too
  Descriptor d(fd);
  reason = Fill(fd, file, file.placing == Placing::Replace);
  if (!reason.empty()) return Tried::Failed;  // the file goes with its descriptor
  if (file.placing == Placing::NewName) {
    std::unique_lock<std::mutex> naming = NamingLock(file);
    if (LinkUnnamed(fd, folder, NameIn(file))) {
      TellStamp(fd, file);
      return Tried::Done;
    }
    if (errno != EEXIST) return Tried::NotSupported;
    reason = Failure("cannot create " + TextFromPath(file.target));
    return Tried::Failed;
  }
  // No call links a file over an existing name: it takes a temporary name
  // for the moment of the rename.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string temp = TemporaryName(file.target);
    if (LinkUnnamed(fd, folder, temp)) {
      std::unique_lock<std::mutex> naming = NamingLock(file);
      reason = Publish(folder, temp, file);
      if (reason.empty()) TellStamp(fd, file);
      naming = {};
      if (!reason.empty()) ::unlinkat(folder.fd.get(), temp.c_str(), 0);
      return reason.empty() ? Tried::Done : Tried::Failed;
    }
    if (errno != EEXIST) return Tried::NotSupported;
  }
  return Tried::NotSupported;
#else
  (void)file;
  (void)reason;
  return Tried::NotSupported;
#endif
}

std::string WriteUnnamedOrNamed(const FileToWrite& file) {
  if (file.temporary == Temporary::Unnamed) {
    std::string reason;
    switch (WriteUnnamed(file, reason)) {
      case Tried::Done: return "";
      case Tried::Failed: return reason;
      case Tried::NotSupported: break;
    }
  }
  return WriteNamed(file);
}

#endif

}  // namespace

#if VORLIP_BATCH_REPLACING

// One replacement held: its folder, its temporary (open, its bytes written
// and their write-out started) and what to tell.
struct ReplaceBatch::Replacement {
  FileToWrite file;  // without its bytes, which are written
  std::shared_ptr<const Folder> folder;  // shared by the replacements into one folder
  std::string temp;
  Descriptor fd;
  std::string reason;  // why it cannot take the name, once something failed
};

ReplaceBatch::ReplaceBatch() = default;

ReplaceBatch::~ReplaceBatch() {
  // Never flushed: the targets stay as they are.
  for (const std::unique_ptr<Replacement>& h : held_) ::unlinkat(h->folder->fd.get(), h->temp.c_str(), 0);
}

bool ReplaceBatch::Takes(const FileToWrite& file) { return file.batch && file.placing == Placing::Replace; }

std::string ReplaceBatch::Hold(const FileToWrite& file) {
  std::shared_ptr<const Folder> folder;
  if (!held_.empty() && held_.back()->file.target.parent_path() == file.target.parent_path())
    folder = held_.back()->folder;
  else
    folder = std::make_shared<const Folder>(file.target);
  if (!folder->error.empty()) return folder->error;
  auto h = std::make_unique<Replacement>(Replacement{file, folder, "", Descriptor(), ""});
  h->file.bytes = nullptr;
  std::string reason;
  h->fd = CreateTemporary(*h->folder, file, h->temp, reason);
  if (h->fd.get() < 0) return reason;
  reason = Fill(h->fd.get(), file, false);
  // The write-out starts now and runs while the next files are written.
  if (reason.empty() && ::sync_file_range(h->fd.get(), 0, 0, SYNC_FILE_RANGE_WRITE) != 0)
    reason = Failure("cannot write " + TextFromPath(file.target));
  if (!reason.empty()) {
    ::unlinkat(h->folder->fd.get(), h->temp.c_str(), 0);
    return reason;
  }
  held_.push_back(std::move(h));
  return "";
}

void ReplaceBatch::Flush() {
  // Every write-out ends; then one flush per file system puts them all, and
  // what the file system records of them, on the disk for good.
  std::map<dev_t, Replacement*> lastOn;
  for (const std::unique_ptr<Replacement>& h : held_) {
    struct stat st;
    if (::sync_file_range(h->fd.get(), 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0 ||
        ::fstat(h->fd.get(), &st) != 0) {
      h->reason = Failure("cannot write " + TextFromPath(h->file.target));
      continue;
    }
    lastOn[st.st_dev] = h.get();
  }
  for (const auto& [device, last] : lastOn) {
    if (::fsync(last->fd.get()) == 0) continue;
    const std::string reason = Failure("cannot flush " + TextFromPath(last->file.target));
    for (const std::unique_ptr<Replacement>& h : held_) {
      struct stat st;
      if (h->reason.empty() && ::fstat(h->fd.get(), &st) == 0 && st.st_dev == device) h->reason = reason;
    }
  }
  std::vector<std::unique_ptr<Replacement>> held = std::move(held_);
  held_.clear();
  for (const std::unique_ptr<Replacement>& h : held) {
    if (h->reason.empty()) {
      std::unique_lock<std::mutex> naming = NamingLock(h->file);
      h->reason = Publish(*h->folder, h->temp, h->file);
      if (h->reason.empty()) TellStamp(h->fd.get(), h->file);
    }
    if (!h->reason.empty()) ::unlinkat(h->folder->fd.get(), h->temp.c_str(), 0);
    h->fd.Close();
    if (h->file.placed) h->file.placed(h->reason);
  }
}

#else

struct ReplaceBatch::Replacement {};

ReplaceBatch::ReplaceBatch() = default;
ReplaceBatch::~ReplaceBatch() = default;
bool ReplaceBatch::Takes(const FileToWrite&) { return false; }
std::string ReplaceBatch::Hold(const FileToWrite&) { return "cannot hold a replacement here"; }
void ReplaceBatch::Flush() {}

#endif


std::optional<FileStamp> StampOf(const fs::path& path) {
#ifdef _WIN32
  if (std::optional<BY_HANDLE_FILE_INFORMATION> info = InformationOf(path)) return StampFromInformation(*info);
  return std::nullopt;
#else
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return StampFromStat(st);
#endif
}

std::optional<FileIdentity> IdentityOf(const fs::path& path) {
  if (std::optional<FileStamp> stamp = StampOf(path)) return stamp->identity;
  return std::nullopt;
}

bool IsTemporaryName(const std::string& fileName) { return TemporaryOwner(fileName).has_value(); }

std::string WriteWhole(const FileToWrite& file) {
  RemoveStaleTemporaries(file.target.has_parent_path() ? file.target.parent_path() : fs::path("."));
  if (ReplaceBatch::Takes(file)) return file.batch->Hold(file);
  return WriteUnnamedOrNamed(file);
}

}  // namespace vorlip
