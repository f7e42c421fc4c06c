#include "commands/save_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "commands/file_writer.h"
#include "state/file_path.h"
#include "state/messages.h"

namespace vorlip {

namespace fs = std::filesystem;

namespace {

// A file that may be replaced: some write bit set (the superuser, whom
// permissions do not stop, goes by these too) and writable for this
// process.  Asked without opening it.
bool MayBeWritten(const fs::path& path, const fs::file_status& status) {
  const fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((status.permissions() & anyWrite) == fs::perms::none) return false;
#ifdef _WIN32
  (void)path;
  return true;
#else
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
#endif
}

}  // namespace

void WrittenFiles::Add(const FileStamp& file) {
  std::lock_guard<std::mutex> guard(lock_);
  files_.insert_or_assign(file.identity, file);
}

bool WrittenFiles::Holds(const fs::path& path) const {
  std::lock_guard<std::mutex> naming(naming_);
  const std::optional<FileStamp> file = StampOf(path);
  if (!file) return false;
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = files_.find(file->identity);
  return it != files_.end() && it->second == *file;
}

SaveResult SaveAsFile(const State& s, Window& w, const fs::path& path, WrittenFiles* written, ReplaceBatch* batch,
                      std::function<void(const std::string&)> placed) {
  auto failed = [&](const std::string& reason) {
    w.ShowMessage(messages::SaveFailed());
    return SaveResult{SaveOutcome::Failed, reason};
  };

  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);  // a link itself, not what it names
  if (ec && ec != std::errc::no_such_file_or_directory) return failed("cannot test " + TextFromPath(path) + ": " + ec.message());
  FileToWrite file;
  file.target = path;
  // Recorded under the lock that Holds takes: a save of another thread that
  // finds the file there finds it recorded too.
  if (written) {
    file.afterNaming = [written](const FileStamp& stamp) { written->Add(stamp); };
    file.naming = &written->Naming();
  }
  if (fs::exists(status)) {
    if (written && written->Holds(path)) return {SaveOutcome::TakenByRun, ""};
    if (w.ShowMessage(messages::Overwrite()) != Answer::Yes) return {SaveOutcome::Declined, ""};
    switch (status.type()) {
      case fs::file_type::regular:
        if (!MayBeWritten(path, status)) return failed(TextFromPath(path) + " may not be written");
        file.mode = status.permissions() & fs::perms::all;
        break;
      case fs::file_type::symlink: break;  // replaced by a file of the default mode
      case fs::file_type::directory: return failed(TextFromPath(path) + " is a folder");
      default: return failed(TextFromPath(path) + " is not a regular file");
    }
    file.placing = Placing::Replace;
  }

  wide count = static_cast<wide>(s.fpb);
  if (s.fpb < 0 || static_cast<double>(count) != s.fpb || count > s.filebuf.size())
    return failed("nothing valid to write");
  file.bytes = count ? s.filebuf.range(0, count) : nullptr;
  file.count = static_cast<std::size_t>(count);
  if (file.placing == Placing::Replace) {
    file.batch = batch;
    file.placed = std::move(placed);
  }
  const bool held = ReplaceBatch::Takes(file);
  std::string reason = WriteWhole(file);
  if (!reason.empty()) return failed(reason);
  return {held ? SaveOutcome::Held : SaveOutcome::Written, ""};
}

}  // namespace vorlip
