#pragma once
// Writing the gathered file to the PC.
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "commands/file_writer.h"

#include "dos/entry.h"
#include "state/state.h"
#include "state/window.h"

namespace vorlip {

enum class SaveOutcome {
  Written,
  Declined,
  Failed,
  TakenByRun,  // a file of the same run has the name; nothing written, nothing asked
  Held,        // a replacement written and held in the batch; told at its flush
};
struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Failed;
  std::string reason;  // why it failed, for the command line
};

// The files that one run of saves wrote, shared by the threads that save.
// A file is recorded once it holds its name, by its stamp; what has a name
// later is one of them only while its stamp is still the one recorded, so
// neither a file that another writer changed nor a new file that took the
// number of a removed one is taken for the run's own.
// Kept compact, 16 bytes a file, as a run may write millions: the file's
// number and a 64-bit digest of its device, size and change time, in sorted
// runs of doubling length.
class WrittenFiles {
 public:
  void Add(const FileStamp& file);
  // True when what has the name `path` is one of them.  Asked under the
  // lock that the saves of the run hold while a file takes its name.
  bool Holds(const std::filesystem::path& path) const;
  std::mutex& Naming() const { return naming_; }

  struct Record {
    std::uint64_t number = 0;
    std::uint64_t digest = 0;
    auto operator<=>(const Record&) const = default;
  };

 private:
  bool Has(const Record& r) const;
  mutable std::mutex naming_;  // held while a file of the run takes its name and is added
  mutable std::mutex lock_;
  // runs_[k] is sorted and empty or of 2^k records: adding is merging, as a
  // binary counter carries.
  std::vector<std::vector<Record>> runs_;
};

// Writes filebuf[0 .. fpb-1] to `path`, asking first when the name exists.
// The file appears under its name only when it is whole.  A regular file it
// replaces passes on its permission bits 0777 and no others; a link at the
// name is replaced by a new file and never followed; nothing at the name is
// opened.  With `written`, the file is recorded there once it has the name,
// and a file recorded there is never replaced: the name is TakenByRun.
// With `batch`, a replacement is held there where the system allows it
// (Held); `placed` is told at the flush whether it took its name, and on a
// failure then the caller shows the failure message.
SaveResult SaveAsFile(const State& s, Window& w, const std::filesystem::path& path, WrittenFiles* written = nullptr,
                      ReplaceBatch* batch = nullptr, std::function<void(const std::string&)> placed = nullptr);

// A name from the image (Latin-1 bytes) as a file name that stays in its
// folder and that common file systems accept: separators, control
// characters (C0, DEL, C1) and < > : " | ? * become "_", other bytes of 128
// and above their Latin-1 characters in UTF-8; "." and ".." become "_"; a
// device name of Windows (CON, PRN, AUX, NUL, COM0-9, LPT0-9, with any
// extension) gets a leading "_".  On Windows trailing points and blanks
// become "_" too.
std::string SafeFileName(const std::string& latin1Name);

// The name a copy of an entry takes in the folder: its safe file name, under
// its user folder where it has one (CP/M users other than 0: "user1/NAME.EXT").
std::string SaveNameOf(const EntryFacts& facts);

// The same rules for a name of this machine (UTF-8, or any bytes on POSIX
// systems), such as an image's file name: bytes of 128 and above stay as
// they are, but for the C1 controls and the format characters (Unicode's
// Cf, U+2028 and U+2029), which become "_" as the controls do.
std::string SafeNameFromUtf8(const std::string& utf8);

}  // namespace vorlip
