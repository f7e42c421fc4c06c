// vorlip-cli: the Open and Copy commands from a terminal.
//
//   vorlip-cli dir [--json] IMAGE
//   vorlip-cli copy [-o DIR] [--force] [--no-output-limit] IMAGE (--all | ENTRY...)
//   vorlip-cli --help | --version
//
// Both commands run exactly as the window runs them, through a ConsoleWindow;
// this file runs them and reports what came of them.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/console_window.h"
#include "cli/entry_selection.h"
#include "cli/listing_output.h"
#include "cli/print.h"
#include "cli/platform.h"
#include "cli/text.h"
#include "commands/commands.h"
#include "dos/dos.h"
#include "state/file_path.h"

namespace vorlip::cli {

namespace {

bool WasListed(const OpenResult& r) {
  return r.outcome == OpenOutcome::Listed || r.outcome == OpenOutcome::PartialListing;
}

// Multi-file copies stop once they have written this many times the
// image's size: entries that share their data could otherwise fill a disk.
constexpr long long kOutputPerImageByte = 64;

// The plain lines for what the window would pass over in silence.
void ReportOpen(const std::string& path, const OpenResult& r, const State& s) {
  const std::string image = PrintableFromUtf8(path);
  const std::string reason = r.error.empty() ? "no reason given" : r.error;
  switch (r.outcome) {
    case OpenOutcome::SilentEnd:
      if (s.List1.ListCount() > 0)
        Err(image + ": the listing ended early: " + reason);
      else
        Err(image + ": the analysis ended without a listing: " + reason);
      break;
    case OpenOutcome::OpenError:
      if (!r.error.empty()) Err(image + ": not opened: " + r.error);
      break;
    case OpenOutcome::PartialListing:
      Err(image + ": the listing stopped at a directory sector that is missing or has no directory mark");
      break;
    case OpenOutcome::Cancelled: Err(image + ": not opened"); break;
    default: break;  // the message box has said it
  }
}

int Dir(const Arguments& a) {
  const std::string& image = a.operands[0];
  ConsoleWindow w(image, ".", false);
  State s;
  OpenResult r = OpenCommand(s, w);
  std::vector<Row> rows = Rows(s);
  if (a.json)
    PrintJson(s, w, rows, r);
  else
    PrintPlain(w, rows);
  ReportOpen(image, r, s);
  return WasListed(r) ? 0 : 1;
}

int Copy(const Arguments& a) {
  const std::string& image = a.operands[0];
  std::error_code ec;
  if (!std::filesystem::is_directory(PathFromText(a.outputFolder), ec)) {
    Err(PrintableFromUtf8(a.outputFolder) + " is not a folder; nothing copied");
    return 1;
  }
  ConsoleWindow w(image, a.outputFolder, a.force);
  State s;
  OpenResult r = OpenCommand(s, w);
  ReportOpen(image, r, s);
  // The window copies what it listed, also when the listing ended early.
  if (!WasListed(r) && s.List1.ListCount() == 0) return 1;
  std::optional<std::vector<int>> chosen = SelectEntries(s, a);
  if (!chosen) return 1;

  int status = 0;
  const long long limit = kOutputPerImageByte * s.fileend;
  long long written = 0;
  for (std::size_t k = 0; k < chosen->size(); ++k) {
    const int index = (*chosen)[k];
    if (!a.noOutputLimit && written > limit) {
      Err("stopped before " + std::to_string(chosen->size() - k) + " more entries: the copies wrote " +
          std::to_string(written) + " bytes, more than " + std::to_string(kOutputPerImageByte) +
          " times the image's " + std::to_string(s.fileend) + " (--no-output-limit lifts this limit)");
      return 1;
    }
    const std::string name = PrintableFromLatin1(ShownName(s.List1.Text(index)));
    s.List1.ListIndex = index;
    CopyResult c = CopyCommand(s, w);
    const std::string path = PrintableFromUtf8(c.path);
    const std::string reason = c.error.empty() ? "" : ": " + PrintableFromUtf8(c.error);
    switch (c.outcome) {
      case CopyOutcome::Saved:
        Out("wrote " + path + " (" + std::to_string(c.bytes) + " bytes)\n");
        written += c.bytes;
        continue;
      case CopyOutcome::Declined:
        Err("skipped " + name + ": " + path + " exists (--force overwrites it)");
        break;
      case CopyOutcome::ReadFailed: Err(name + " not copied" + reason); break;
      case CopyOutcome::SaveFailed: Err(name + " not saved" + reason); break;
      case CopyOutcome::Cancelled: Err(name + " not copied: the save was cancelled" + reason); break;
      case CopyOutcome::NothingToDo: Err(name + " not copied: nothing to copy" + reason); break;
    }
    status = 1;
  }
  return status;
}

int Main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    PrintHelp();
    return 0;
  }
  if (first == "--version") {
    Out(std::string(kSelf) + " " + kVersion + "\n");
    return 0;
  }
  if (first != "dir" && first != "copy") return Usage("unknown command " + first);
  int status = 0;
  std::optional<Arguments> a = ParseArguments(argc, argv, status);
  if (!a) return status;
  return a->command == "dir" ? Dir(*a) : Copy(*a);
}

}  // namespace

}  // namespace vorlip::cli

int main(int argc, char** argv) {
  vorlip::cli::WriteStandardStreamsAsBytes();
  std::vector<std::string> arguments = vorlip::cli::ArgumentsAsText(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  int status;
  try {
    status = vorlip::cli::Main(static_cast<int>(arguments.size()), pointers.data());
  } catch (const std::exception& e) {
    vorlip::cli::Err(std::string("stopped: ") + e.what());
    status = 1;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("vorlip-cli: cannot write to standard output\n", stderr);
    return status == 0 ? 1 : status;
  }
  return status;
}
