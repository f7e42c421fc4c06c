#pragma once
// Writing a file so that it appears under its name only when it is whole:
// the bytes go to a temporary file in the target's folder, which then takes
// the name.  A run that ends half-way leaves the name as it was.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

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
};

// Writes the file; returns "" when it is in place, otherwise why not (the
// name then is as it was, and no temporary is left).  Temporaries that
// earlier runs left in the folder are removed first.
std::string WriteWhole(const FileToWrite& file);

// True for the name of a temporary that WriteWhole makes.
bool IsTemporaryName(const std::string& fileName);

}  // namespace vorlip
