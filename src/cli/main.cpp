// vorlip-cli: the Open and Copy commands from a terminal.
//
//   vorlip-cli dir [--json] IMAGE
//   vorlip-cli copy [-o DIR] [--force] IMAGE (--all | ENTRY...)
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

// The plain lines for what the window would pass over in silence.
void ReportOpen(const std::string& image, const OpenResult& r) {
  switch (r.outcome) {
    case OpenOutcome::SilentEnd:
      Err(image + ": the analysis ended without a listing: " + (r.error.empty() ? "no reason given" : r.error));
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
    PrintJson(w, rows, r);
  else
    PrintPlain(w, rows);
  ReportOpen(image, r);
  return WasListed(r) ? 0 : 1;
}

int Copy(const Arguments& a) {
  const std::string& image = a.operands[0];
  std::error_code ec;
  if (!std::filesystem::is_directory(PathFromText(a.outputFolder), ec)) {
    Err(a.outputFolder + " is not a folder; nothing copied");
    return 1;
  }
  ConsoleWindow w(image, a.outputFolder, a.force);
  State s;
  OpenResult r = OpenCommand(s, w);
  ReportOpen(image, r);
  if (!WasListed(r)) return 1;
  std::optional<std::vector<int>> chosen = SelectEntries(s, a);
  if (!chosen) return 1;

  int status = 0;
  for (int index : *chosen) {
    const std::string name = PrintableFromLatin1(ShownName(s.List1.Text(index)));
    s.List1.ListIndex = index;
    CopyResult c = CopyCommand(s, w);
    const std::string reason = c.error.empty() ? "" : ": " + c.error;
    switch (c.outcome) {
      case CopyOutcome::Saved:
        Out("wrote " + c.path + " (" + std::to_string(c.bytes) + " bytes)\n");
        continue;
      case CopyOutcome::Declined:
        Err("skipped " + name + ": " + c.path + " exists (--force overwrites it)");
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
