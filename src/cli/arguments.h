#pragma once
// The command line of vorlip-cli: its commands, options, operands, help
// texts and usage errors.
#include <optional>
#include <string>
#include <vector>

#include "content/content.h"

namespace vorlip::cli {

struct Arguments {
  std::string command;  // "dir", "copy", "extract" or "view"
  bool json = false;
  bool verbose = false;  // dir: which reading listed the disk and what its rules changed
  bool force = false;
  bool all = false;
  bool exact = false;
  bool recursive = false;
  bool noOutputLimit = false;
  bool text = false;  // copy, extract: programs as their listing, text as text
  bool trim = false;  // copy, extract: modules and programs cut at their own end
  ViewForm viewAs = ViewForm::Auto;  // view --as
  bool allEntries = false;  // also the listed records that are not files
  bool strict = false;      // damaged sectors make the exit status 1
  std::string outputFolder = ".";
  std::vector<std::string> operands;  // dir, copy, view: IMAGE, then the ENTRY operands; extract: the IMAGEs
};

// True for the commands that take options ("dir", "copy", "extract", "view").
bool IsCommand(const std::string& name);

// Prints the help of `command` ("" for the whole program) to standard output.
void PrintHelp(const std::string& command);

// Reports a usage error with a pointer to --help; returns the usage status 2.
int Usage(const std::string& hint);

// Parses what follows the command (argv[1]).  Empty after a help text was
// printed (status 0) or a usage error was reported (status 2).
std::optional<Arguments> ParseArguments(int argc, char** argv, int& status);

}  // namespace vorlip::cli
