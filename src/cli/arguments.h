#pragma once
// The command line of vorlip-cli: its commands, options, operands, help
// texts and usage errors.
#include <optional>
#include <string>
#include <vector>

#include "content/content.h"

namespace vorlip::cli {

struct Arguments {
  std::string command;  // "dir", "copy", "extract", "find", "view" or "audit"
  bool json = false;
  // -v: dir, which reading listed the disk and what its rules changed;
  // extract, a line for every file as copy prints it.
  bool verbose = false;
  bool quiet = false;    // -q: only problems are printed (and the JSON asked for)
  bool force = false;
  bool all = false;
  bool exact = false;
  bool recursive = false;
  bool noOutputLimit = false;
  bool text = false;  // copy, extract: programs as their listing, text as text
  bool trim = false;  // copy, extract: modules and programs cut at their own end
  bool salvage = false;  // copy, extract: sectors not on the image filled instead of failing the file
  ViewForm viewAs = ViewForm::Auto;  // view --as
  bool csv = false;         // audit: the report as CSV
  bool files = false;       // audit: one row per file too
  bool allEntries = false;  // also the listed records that are not files
  bool strict = false;      // damaged sectors make the exit status 1
  std::string outputFolder = ".";
  // dir, extract, audit: the IMAGEs; copy, view: IMAGE, then the ENTRY operands;
  // find: PATTERN, then the IMAGEs.
  std::vector<std::string> operands;
};

// True for the commands that take options ("dir", "copy", "extract", "find", "view", "audit").
bool IsCommand(const std::string& name);

// Prints the help of `command` ("" for the whole program, "help" for the
// help command's own) to standard output.
void PrintHelp(const std::string& command);

// The arguments with the command second: the options that may come before
// it (-q, -v, -r, --json, --force, -o DIR) moved to just after it, as git
// takes them; --help and --version stand in for the command.  Empty after a
// usage error was reported (status 2).
std::optional<std::vector<std::string>> CommandFirst(const std::vector<std::string>& args, int& status);

// "; did you mean dir?" for a word close to a command's name, else "".
std::string CommandSuggestion(const std::string& word);

// Reports a usage error with a pointer to --help; returns the usage status 2.
int Usage(const std::string& hint);

// Parses what follows the command (argv[1]).  Empty after a help text was
// printed (status 0) or a usage error was reported (status 2).
std::optional<Arguments> ParseArguments(int argc, char** argv, int& status);

}  // namespace vorlip::cli
