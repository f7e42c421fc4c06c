#include "commands/save_file.h"

#include <cstdio>
#include <random>

#include "state/latin1.h"
#include "state/messages.h"

namespace vorlip {

namespace fs = std::filesystem;

namespace {

bool MayNotWrite(const fs::path& path) {
  std::error_code ec;
  fs::perms p = fs::status(path, ec).permissions();
  if (ec) return true;
  const fs::perms anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((p & anyWrite) == fs::perms::none) return true;
  std::FILE* probe = std::fopen(path.c_str(), "r+b");
  if (!probe) return true;
  std::fclose(probe);
  return false;
}

fs::path TemporaryBeside(const fs::path& target) {
  static std::mt19937_64 random{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.part", static_cast<unsigned long long>(random()));
  return target.parent_path() / ("." + target.filename().string() + suffix);
}

// Creates `file` (it must not exist) and writes the bytes; a file that could
// not be written whole is removed again.
bool WriteNew(const fs::path& file, const std::uint8_t* bytes, std::size_t count) {
  std::FILE* f = std::fopen(file.c_str(), "wbx");
  if (!f) return false;
  bool ok = (count == 0 || std::fwrite(bytes, 1, count, f) == count);
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    std::error_code ec;
    fs::remove(file, ec);
  }
  return ok;
}

// Writes the bytes to a new temporary file beside `target`; returns its
// path, or "" on failure.
fs::path WriteTemporary(const fs::path& target, const std::uint8_t* bytes, std::size_t count) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    fs::path temp = TemporaryBeside(target);
    if (WriteNew(temp, bytes, count)) return temp;
    std::error_code ec;
    if (!fs::exists(temp, ec)) return {};
  }
  return {};
}

}  // namespace

std::string SafeFileName(const std::string& latin1Name) {
  std::string out;
  for (unsigned char c : latin1Name) {
    bool unsafe = c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':';
    AppendLatin1AsUtf8(out, unsafe ? '_' : c);
  }
  if (out.empty() || out == "." || out == "..") out = "_";
  return out;
}

SaveResult SaveAsFile(const State& s, Window& w, const fs::path& path) {
  auto failed = [&](const std::string& reason) {
    w.ShowMessage(messages::SaveFailed());
    return SaveResult{SaveOutcome::Failed, reason};
  };

  std::error_code ec;
  fs::file_status status = fs::symlink_status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return failed("cannot test " + path.string());
  bool exists = fs::exists(status);
  fs::perms keep = fs::perms::unknown;
  if (exists) {
    if (w.ShowMessage(messages::Overwrite()) != Answer::Yes) return {SaveOutcome::Declined, ""};
    if (fs::is_directory(path, ec) || MayNotWrite(path)) return failed(path.string() + " may not be written");
    keep = fs::status(path, ec).permissions();
  }

  wide count = static_cast<wide>(s.fpb);
  if (s.fpb < 0 || static_cast<double>(count) != s.fpb || count > s.filebuf.size())
    return failed("nothing valid to write");
  const std::uint8_t* bytes = count ? s.filebuf.range(0, count) : nullptr;
  // A new file is written in place: after a failure it is not there at all.
  if (!exists) {
    if (!WriteNew(path, bytes, static_cast<std::size_t>(count))) return failed("cannot write " + path.string());
    return {SaveOutcome::Written, ""};
  }
  fs::path temp = WriteTemporary(path, bytes, static_cast<std::size_t>(count));
  if (temp.empty()) return failed("cannot write into " + path.parent_path().string());
  if (keep != fs::perms::unknown) fs::permissions(temp, keep, ec);
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    return failed("cannot replace " + path.string());
  }
  return {SaveOutcome::Written, ""};
}

}  // namespace vorlip
