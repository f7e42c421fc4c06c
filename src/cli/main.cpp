// vorlip-cli: the Open and Copy commands from a terminal.
//
//   vorlip-cli dir [-r] [-q] [-v] [--json] IMAGE...
//   vorlip-cli copy [-o DIR] [-q] [-v] [--force] [--exact] [--text] [--trim] [--json] [--no-output-limit] IMAGE (--all | ENTRY...)
//   vorlip-cli extract [-o DIR] [-r] [-q] [-v] [--force] [--exact] [--text] [--trim] [--json] [--no-output-limit] IMAGE...
//   vorlip-cli find [-r] [-q] [--json] PATTERN IMAGE...
//   vorlip-cli view [--as auto|basic|map|text|hex] [--json] IMAGE ENTRY
//   vorlip-cli audit [-r] [--json | --csv] [--files] IMAGE...
//   vorlip-cli help [COMMAND] | --help | -V, --version
//
// -q, -v, -r, --json, --force and -o DIR may also come before the command.
//
// The commands run exactly as the window runs them, through a ConsoleWindow;
// this file runs them and reports what came of them.
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/archive_operands.h"
#include "cli/arguments.h"
#include "cli/audit.h"
#include "cli/console_window.h"
#include "cli/dir_command.h"
#include "cli/entry_selection.h"
#include "cli/extract.h"
#include "cli/find_command.h"
#include "cli/image_copy.h"
#include "cli/listing_output.h"
#include "cli/open_report.h"
#include "cli/print.h"
#include "cli/platform.h"
#include "cli/text.h"
#include "cli/trust_output.h"
#include "cli/view.h"
#include "commands/commands.h"
#include "dos/dos.h"
#include "image/container_names.h"
#include "state/file_path.h"

namespace vorlip::cli {

namespace {

int Copy(const Arguments& a) {
  const std::string& image = a.operands[0];
  std::error_code ec;
  std::filesystem::create_directories(PathFromText(a.outputFolder), ec);
  if (const std::string problem = FolderProblem(a.outputFolder); !problem.empty()) {
    const std::string error =
        a.outputFolder + " is not a folder and cannot be made one: " + (ec ? ec.message() : problem);
    Err(PrintableFromUtf8(error) + "; nothing copied");
    if (a.json) Out(RefusedFolderJson(image, a.outputFolder, error) + "\n");
    return 1;
  }
  State s;
  const ArchiveOperand archived = ResolveArchiveOperand(image, s);
  if (!archived.problem.empty() || !archived.several.empty()) {
    if (!archived.problem.empty()) Err(PrintableFromUtf8(image) + ": not opened: " + archived.problem);
    if (!archived.several.empty()) {
      Err(PrintableFromUtf8(image) + " holds " + std::to_string(archived.several.size()) +
          " disk images; name one as ARCHIVE/INNER:");
      for (const std::string& inner : archived.several) Err("  " + PrintableFromUtf8(inner));
    }
    return 1;
  }
  ConsoleWindow w(archived.archive ? archived.open : image, a.outputFolder, a.force, false);
  ImageReport report;
  report.image = image;
  report.json = a.json;
  report.open = OpenCommand(s, w);
  ReportNoDirectory(report.open, a.allEntries);
  report.messages = w.Messages();
  report.reason = OpenReason(s, image, report.open, w.Messages());
  report.listed = s.List1.ListCount();
  ReportOpen(s, image, report.open, w);
  std::optional<std::vector<int>> chosen;
  // The window copies what it listed, also when the listing ended early.
  // Without a directory of a known layout an ENTRY named still copies.
  if (report.Listed() || (report.open.outcome == OpenOutcome::NoDirectory && !a.all)) chosen = SelectEntries(s, a);
  if (chosen && a.all) *chosen = FilesAmong(s, *chosen, a.allEntries, report.passedOver);
  if (chosen) {
    report.folder = a.outputFolder;
    WrittenFiles runFiles;
    CopyEntries(s, w, *chosen, a.exact, !a.noOutputLimit, nullptr, runFiles, [&](const FileReport& f) {
      report.Add(f);
      if (a.json || f.stopped) return;
      if (f.result == FileResult::Written || f.result == FileResult::AlreadyThere) {
        if (!a.quiet) Out(WroteLine(f) + "\n");
      } else {
        std::fflush(stdout);
        Err(PrintableFromUtf8(image) + ": " + NotWrittenLine(f));
      }
    }, {a.text, a.trim}, a.salvage);
    if (const std::string stopped = report.StoppedLine(); !stopped.empty() && !a.json)
      Err(PrintableFromUtf8(image) + ": " + stopped);
    if (const std::string passed = PassedOverLine(report.passedOver, "copies"); !passed.empty() && !a.json && !a.quiet)
      Out(passed + "\n");
  }
  report.messages = w.Messages();
  if (a.json)
    for (const std::string& part : ImageJsonLine(report)) Out(part);
  if (!chosen) return 1;
  if (a.strict && report.WrittenDamaged() > 0) return 1;
  if (report.WrittenSalvaged() > 0) return 1;
  return report.Done() == report.Files() ? 0 : 1;
}

int Main(const std::vector<std::string>& given) {
  if (given.size() < 2) return Usage("no command given");
  int status = 0;
  std::optional<std::vector<std::string>> ordered = CommandFirst(given, status);
  if (!ordered) return status;
  std::vector<char*> pointers;
  for (std::string& argument : *ordered) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const int argc = static_cast<int>(ordered->size());
  char** argv = pointers.data();
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    PrintHelp("");
    return 0;
  }
  if (first == "--version" || first == "-V") {
    Out(std::string(kSelf) + " " + kVersion + "\n");
    Out("containers: " + ContainerList() + "\n");
    Out(ArchivesAreRead() ? "archives: " + ArchiveFormatsRead() + "\n"
                          : std::string("archives: none (") + kArchivesNotBuilt + ")\n");
    return 0;
  }
  if (first == "help") {
    // Options given before it change nothing here.
    std::vector<std::string> words;
    for (int i = 2; i < argc; ++i) {
      const std::string word = argv[i];
      if (word == "-o" || word == "--output") ++i;  // and its folder
      else if (word[0] != '-' || word.size() == 1) words.push_back(word);
    }
    if (words.size() > 1) return Usage("help takes one COMMAND");
    const std::string command = words.empty() ? "" : words[0];
    if (!command.empty() && !IsCommand(command) && command != "help")
      return Usage("unknown command " + command + CommandSuggestion(command));
    PrintHelp(command);
    return 0;
  }
  if (!IsCommand(first)) return Usage("unknown command " + first + CommandSuggestion(first));
  std::optional<Arguments> a = ParseArguments(argc, argv, status);
  if (!a) return status;
  if (a->command == "dir") return Dir(*a);
  if (a->command == "copy") return Copy(*a);
  if (a->command == "view") return View(*a);
  if (a->command == "find") return Find(*a);
  if (a->command == "audit") return Audit(*a);
  return Extract(*a);
}

}  // namespace

}  // namespace vorlip::cli

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // extract loads image after image: the freed buffers stay with the
  // process for the next one instead of going back to the system and being
  // faulted in again, page by page.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
#endif
  vorlip::cli::WriteStandardStreamsAsBytes();
  const std::vector<std::string> arguments = vorlip::cli::ArgumentsAsText(argc, argv);
  int status;
  try {
    status = vorlip::cli::Main(arguments);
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
