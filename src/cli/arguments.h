#pragma once
// The command line of vorlip-cli: its commands, options, operands, help
// texts and usage errors.
#include <optional>
#include <string>
#include <vector>

namespace vorlip::cli {

struct Arguments {
  std::string command;  // "dir", "copy" or "extract"
  bool json = false;
  bool verbose = false;  // dir: which reading listed the disk and what its rules changed
  bool force = false;
  bool all = false;
  bool exact = false;
  bool recursive = false;
  bool noOutputLimit = false;
  std::string outputFolder = ".";
  std::vector<std::string> operands;  // dir, copy: IMAGE, then the ENTRY operands; extract: the IMAGEs
};

// True for the commands that take options ("dir", "copy", "extract").
bool IsCommand(const std::string& name);

// Prints the help of `command` ("" for the whole program) to standard output.
void PrintHelp(const std::string& command);

// Reports a usage error with a pointer to --help; returns the usage status 2.
int Usage(const std::string& hint);

// Parses what follows the command (argv[1]).  Empty after a help text was
// printed (status 0) or a usage error was reported (status 2).
std::optional<Arguments> ParseArguments(int argc, char** argv, int& status);

}  // namespace vorlip::cli
