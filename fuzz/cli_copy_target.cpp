// Fuzz target: the command line's copy loop on arbitrary bytes.  The Open
// command, then CopyEntries for the listed entries into the sandbox's
// output folder twice: into the empty folder, then with the overwrite
// answered Yes over what the first pass wrote (the held replacements), with
// a second record of the run's files that knows the first pass's (so that
// an entry finding its name taken by the run is numbered on).  Every report
// is rendered as its printed line and the image's JSON.  Afterwards nothing
// may lie outside the output folder, the folder holds only the files the
// reports name as written, each of the length reported, and the image file
// is unchanged.  Options (--exact, --text, --trim) come from the input's
// last byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/console_window.h"
#include "cli/image_copy.h"
#include "commands/commands.h"
#include "sandbox.h"

using namespace vorlip;

namespace {

// As the copy target: past a budget of gathered bytes the listing is
// sampled from both ends.
constexpr long long kCopyBudget = 64LL << 20;

std::vector<int> EntriesToCopy(int count, long long imageSize) {
  long long most = kCopyBudget / (imageSize + 1) / 2;
  if (most < 16) most = 16;
  std::vector<int> picks;
  if (count <= most) {
    for (int i = 0; i < count; ++i) picks.push_back(i);
    return picks;
  }
  const int half = static_cast<int>(most / 2);
  for (int i = 0; i < half; ++i) picks.push_back(i);
  for (int i = count - half; i < count; ++i) picks.push_back(i);
  return picks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzzing::Sandbox sandbox;
  sandbox.Prepare(data, size);
  const std::uint8_t last = size ? data[size - 1] : 0;
  const bool exact = (last & 1) != 0;
  cli::ContentChoice content;
  content.text = (last & 2) != 0;
  content.trim = (last & 4) != 0;

  std::vector<std::pair<std::string, long long>> written;
  {
    fuzzing::Sandbox::InCurrentFolder here(sandbox);
    WrittenFiles first, second;
    for (int pass = 0; pass < 2; ++pass) {
      cli::ConsoleWindow w(sandbox.ImagePath(), sandbox.OutFolder(), pass == 1, false);
      cli::ImageReport report;
      report.image = sandbox.ImagePath();
      State s;
      report.open = OpenCommand(s, w);
      report.listed = s.List1.ListCount();
      if (!report.Listed() || report.listed == 0) break;
      report.folder = sandbox.OutFolder();
      WrittenFiles& run = pass == 0 ? first : second;
      std::string lines;
      report.json = true;
      std::vector<std::string> thisPass;  // written this pass, odd indexes: known to the second pass
      cli::CopyEntries(
          s, w, EntriesToCopy(report.listed, static_cast<long long>(size)), exact, true, nullptr, run,
          [&](const cli::FileReport& f) {
            lines += f.result == cli::FileResult::Written ? cli::WroteLine(f) : cli::NotWrittenLine(f);
            report.Add(f);
            if (f.result != cli::FileResult::Written) return;
            if (f.copy.held && f.copy.outcome != CopyOutcome::Saved) fuzzing::Finding("a held replacement lost its outcome");
            written.emplace_back(f.copy.path, f.copy.bytes);
            if (pass == 0 && (f.index & 1)) thisPass.push_back(f.copy.path);
          },
          content);
      lines += report.StoppedLine();
      report.messages = w.Messages();
      std::string json;
      for (const std::string& part : cli::ImageJsonLine(report)) json += part;
      while (!json.empty() && (json.back() == '\n' || json.back() == '\r')) json.pop_back();
      if (json.empty() || json.front() != '{' || json.back() != '}') fuzzing::Finding("an image's JSON is not an object");
      // The second pass's record knows what the first wrote: an entry
      // whose name has one of those is numbered on, not replaced.  The
      // stamps are taken once the pass is done, as the files are then whole.
      for (const std::string& path : thisPass)
        if (std::optional<FileStamp> stamp = StampOf(path)) second.Add(*stamp);
    }
  }
  sandbox.Check(data, size, written);
  return 0;
}
