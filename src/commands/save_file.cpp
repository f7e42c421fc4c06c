#include "commands/save_file.h"

#include <algorithm>
#include <iterator>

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

namespace {

std::uint64_t Mixed(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A file's record: a stamp recorded earlier for the same number can never
// come back (its change time only grows), so any record equal to the
// file's present one means the run wrote it as it is now.
WrittenFiles::Record RecordOf(const FileStamp& f) {
  const std::uint64_t digest =
      Mixed(Mixed(Mixed(f.identity.device) ^ f.size) ^ static_cast<std::uint64_t>(f.changed));
  return {f.identity.number, digest};
}

}  // namespace

void WrittenFiles::Add(const FileStamp& file) {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<Record> carry{RecordOf(file)};
  for (std::size_t k = 0;; ++k) {
    if (k == runs_.size()) runs_.emplace_back();
    if (runs_[k].empty()) {
      runs_[k] = std::move(carry);
      return;
    }
    std::vector<Record> merged;
    merged.reserve(runs_[k].size() + carry.size());
    std::merge(runs_[k].begin(), runs_[k].end(), carry.begin(), carry.end(), std::back_inserter(merged));
    std::vector<Record>().swap(runs_[k]);
    carry = std::move(merged);
  }
}

bool WrittenFiles::Has(const Record& r) const {
  for (const std::vector<Record>& run : runs_)
    if (std::binary_search(run.begin(), run.end(), r)) return true;
  return false;
}

bool WrittenFiles::Holds(const fs::path& path) const {
  std::lock_guard<std::mutex> naming(naming_);
  const std::optional<FileStamp> file = StampOf(path);
  if (!file) return false;
  std::lock_guard<std::mutex> guard(lock_);
  return Has(RecordOf(*file));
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
