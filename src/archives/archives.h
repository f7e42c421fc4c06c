#pragma once
// Disk images inside archives (.zip, .gz, .7z, .tar and whatever else
// libarchive opens), for the window and the command line: an archive is read
// like a folder that yields images by name.  Member names are names, never
// paths anything is written to.  A build without libarchive (the Windows
// cross build) still recognises the common archives by their signatures, to
// say that it does not read them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "state/state.h"

namespace vorlip {

// True when this build reads archives.
bool ArchivesAreRead();
// The archive formats and compressions this build reads, in words ("" without).
std::string ArchiveFormatsRead();
inline constexpr const char* kArchivesNotBuilt = "this build reads no archives: it was built without libarchive";

// The file at `path`, opened once for reading (a pipe, a device or a folder
// put at the path is refused without waiting) and told by its first bytes.
// An archive stays open for ListArchive and ReadArchiveMember of that path,
// which read it through this descriptor; any other file is handed back
// open, for the Open command to read (State::givenFile).
struct OpenedPath {
  bool archive = false;
  OpenedFile file;     // not an archive: the file, open
  std::string reason;  // why it could not be opened ("" when it was)
};
OpenedPath OpenPath(const std::filesystem::path& path);

// OpenPath for the Open command: true when `path` is an archive; any other
// file is handed to `s` for the Open command to read when it is given
// `name` (or why it could not be opened): it never opens the name again,
// which may name another file by then.
bool OpenForCommand(State& s, const std::filesystem::path& path, const std::string& name);

// Whether the file at `path` is an archive, by its content (OpenPath).
bool IsArchive(const std::filesystem::path& path);

struct ArchiveRefusal {
  std::string name;    // the member as the archive names it
  std::string reason;  // why it is not read
};

// Where a member lies: the ordinal of its entry in the archive's file and,
// for a member of an archive inside it, of its entry there (else -1).
struct MemberPlace {
  int top = -1;
  int inner = -1;
};

struct ArchiveImage {
  std::string name;  // as the archive names it; a member of an archive inside it: "INNER/NAME"
  int position = 0;  // its number among the archive's members (-1: none)
  MemberPlace place;
};

struct ArchiveListing {
  std::vector<ArchiveImage> images;      // members an image reading takes, in archive order
  std::vector<ArchiveRefusal> refused;   // members not read: past the cap, nested too deep, damaged
  int otherFiles = 0;                    // members that are no disk image
  std::string failure;                   // the archive as a whole could not be read ("" when it could)
};

// Every member of the archive at `path`, inflated one at a time (none past
// the 32 MiB an image can be), an archive inside it read one level deep.
ArchiveListing ListArchive(const std::filesystem::path& path);

// The bytes of `image` (from ListArchive), read alone; nothing, with the
// reason, when they cannot be read.
std::shared_ptr<const std::vector<std::uint8_t>> ReadArchiveImage(const std::filesystem::path& path,
                                                                 const ArchiveImage& image, std::string& reason);

// Makes `s` open the image `image` of the archive at `archive` when the
// Open command is given `name` for it (the state holds its bytes).  False,
// with the reason, when its bytes cannot be read.
bool GiveArchivedImage(State& s, const std::filesystem::path& archive, const ArchiveImage& image,
                       const std::string& name, std::string& reason);

// A path that does not exist whose leading part is an archive file: that
// archive and the rest of the path (the member's name, with '/').
struct ArchivePath {
  std::filesystem::path archive;
  std::string inner;
};
std::optional<ArchivePath> SplitArchivePath(const std::string& text);

}  // namespace vorlip
