#include "cli/arguments.h"

#include "cli/print.h"

namespace vorlip::cli {

namespace {

constexpr const char* kHelp =
    "Usage: vorlip-cli dir [--json] IMAGE\n"
    "       vorlip-cli copy [-o DIR] [--force] [--no-output-limit] IMAGE (--all | ENTRY...)\n"
    "       vorlip-cli --help | --version\n"
    "\n"
    "Lists and copies the files of an emulator disk image (JV1, JV3 or DMK).\n"
    "The image is only read, never written.\n"
    "\n"
    "  dir        print the container type, the disk summary line, Newdos/80\n"
    "             when the disk carries it, and one row per directory entry:\n"
    "             index, NAME/EXT, directory sector, slot, record count\n"
    "  --json     print the same as one JSON object\n"
    "  copy       copy entries out of the image, as whole 256-byte sectors,\n"
    "             into files named after them\n"
    "  -o DIR     folder to copy into (default: the current folder)\n"
    "  --force    overwrite files that exist; without it they are skipped\n"
    "  --all      copy every listed entry\n"
    "  --no-output-limit\n"
    "             go on after the copies have written more than 64 times\n"
    "             the image's size (where entries share their data)\n"
    "  ENTRY      an index as dir prints it, or a name as NAME/EXT\n"
    "  --         end of options\n"
    "\n"
    "Message boxes are written to standard error as TITLE: TEXT.\n"
    "Exit status: 0 when the image was listed (fully or partly) or every\n"
    "requested copy was written; 1 when the image could not be listed or a\n"
    "copy failed or was skipped; 2 for a usage error.\n";

}  // namespace

void PrintHelp() { Out(kHelp); }

int Usage(const std::string& hint) {
  Err(hint + " (see vorlip-cli --help)");
  return 2;
}

std::optional<Arguments> ParseArguments(int argc, char** argv, int& status) {
  Arguments a;
  a.command = argv[1];
  const bool isDir = a.command == "dir";
  bool options = true;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      PrintHelp();
      status = 0;
      return std::nullopt;
    } else if (options && isDir && arg == "--json") {
      a.json = true;
    } else if (options && !isDir && arg == "--force") {
      a.force = true;
    } else if (options && !isDir && arg == "--all") {
      a.all = true;
    } else if (options && !isDir && arg == "--no-output-limit") {
      a.noOutputLimit = true;
    } else if (options && !isDir && arg == "-o") {
      if (i + 1 >= argc) {
        status = Usage("-o needs a folder");
        return std::nullopt;
      }
      a.outputFolder = argv[++i];
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      status = Usage("unknown option " + arg + " for " + a.command);
      return std::nullopt;
    } else {
      a.operands.push_back(arg);
    }
  }
  if (a.operands.empty()) {
    status = Usage(a.command + " needs an IMAGE");
    return std::nullopt;
  }
  if (isDir && a.operands.size() > 1) {
    status = Usage("dir takes one IMAGE");
    return std::nullopt;
  }
  if (!isDir) {
    if (a.all && a.operands.size() > 1) {
      status = Usage("give either --all or ENTRY names, not both");
      return std::nullopt;
    }
    if (!a.all && a.operands.size() == 1) {
      status = Usage("copy needs --all or at least one ENTRY");
      return std::nullopt;
    }
    if (a.outputFolder.empty()) {
      status = Usage("-o needs a folder");
      return std::nullopt;
    }
  }
  return a;
}

}  // namespace vorlip::cli
