#pragma once
// The command line of vorlip-cli: its options, operands and usage errors.
#include <optional>
#include <string>
#include <vector>

namespace vorlip::cli {

struct Arguments {
  std::string command;  // "dir" or "copy"
  bool json = false;
  bool force = false;
  bool all = false;
  bool noOutputLimit = false;
  std::string outputFolder = ".";
  std::vector<std::string> operands;  // IMAGE, then the ENTRY operands
};

// Prints the help text to standard output.
void PrintHelp();

// Reports a usage error with a pointer to --help; returns the usage status 2.
int Usage(const std::string& hint);

// Parses what follows the command (argv[1], "dir" or "copy").  Empty after
// --help was printed (status 0) or a usage error was reported (status 2).
std::optional<Arguments> ParseArguments(int argc, char** argv, int& status);

}  // namespace vorlip::cli
