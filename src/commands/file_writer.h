#pragma once
// Writing a file so that it appears under its name only when it is whole:
// the bytes go to a temporary file in the target's folder, which then takes
// the name.  A run that ends half-way leaves the name as it was.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vorlip {

// What tells one file from every other on this machine: the device (the
// volume) and the file's number on it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// A file's identity with what changes whenever anyone changes the file,
// renames it or gives it another name: its size and its change time (on
// Windows its last write time).  A file removed and another made later
// under the same number differs in its change time.
struct FileStamp {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t changed = 0;  // nanoseconds
  bool operator==(const FileStamp&) const = default;
};

// The identity of what has the name `path` (a link itself, not what it
// names); none when nothing has it.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

enum class Placing {
  NewName,  // the name must still be free when the file takes it
  Replace,  // the file replaces what has the name, after its bytes reached the disk
};

enum class Temporary {
  Unnamed,  // a file without a name until it is whole, where the file system has them
  Named,    // a hidden file named after the target, removed again on failure
};

class ReplaceBatch;

struct FileToWrite {
  std::filesystem::path target;
  const std::uint8_t* bytes = nullptr;
  std::size_t count = 0;
  Placing placing = Placing::NewName;
  // Permission bits (within 0777) for the file; empty: the default mode of
  // a new file.
  std::optional<std::filesystem::perms> mode;
  Temporary temporary = Temporary::Unnamed;
  // When given, told the stamp of the file once it holds the name (and
  // never when the write fails), taken from the file itself and not from
  // the name.  With `naming`, that lock is held from before the file takes
  // the name until this is told, so that whoever looks at the name under
  // the same lock finds the file told already.
  std::function<void(const FileStamp&)> afterNaming;
  std::mutex* naming = nullptr;
  // A replacement with a batch, where the system can start a file's
  // write-out on its own, is held there: WriteWhole writes its temporary
  // and returns, and `placed` is told at the batch's flush whether the file
  // took its name ("") or why not.  Elsewhere the batch is not used.
  ReplaceBatch* batch = nullptr;
  std::function<void(const std::string& reason)> placed = nullptr;
};

// Replacements written at once and put in place together, durable at the
// cost of one flush of the disk for all of them: each temporary is written
// and its write-out started as it is held; Flush waits for the write-outs,
// makes one flush (an fsync of one of the files, per file system; on a
// journalling file system it commits what the others' write-outs recorded
// too) and only then renames each into place.  After a crash every target
// is either the old file or the new one, whole; a temporary left behind is
// removed by the next run that writes into its folder.  Where a write-out
// cannot be started on its own (Windows, other systems) nothing is held:
// each replacement is flushed and renamed by itself.
class ReplaceBatch {
 public:
  // The temporaries held open at once (with one descriptor more for each
  // folder they go to): the caller flushes when Full.
  static constexpr std::size_t kMostHeld = 64;

  ReplaceBatch();
  // Whatever is still held is given up: its temporaries are removed and its
  // targets stay as they were; `placed` is not told.
  ~ReplaceBatch();
  ReplaceBatch(const ReplaceBatch&) = delete;
  ReplaceBatch& operator=(const ReplaceBatch&) = delete;

  // True when WriteWhole would hold `file` in its batch.
  static bool Takes(const FileToWrite& file);

  std::size_t Held() const { return held_.size(); }
  bool Full() const { return held_.size() >= kMostHeld; }

  // Puts every held file in place or fails it, and tells each through its
  // `placed`, in the order they were held.
  void Flush();

 private:
  friend std::string WriteWhole(const FileToWrite& file);
  std::string Hold(const FileToWrite& file);

  struct Replacement;
  std::vector<std::unique_ptr<Replacement>> held_;
};

// Writes the file; returns "" when it is in place (or held in its batch),
// otherwise why not (the name then is as it was, and no temporary is left).
// Temporaries that earlier runs left in the folder are removed first.
std::string WriteWhole(const FileToWrite& file);

// True for the name of a temporary that WriteWhole makes.
bool IsTemporaryName(const std::string& fileName);

}  // namespace vorlip
