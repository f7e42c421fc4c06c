#pragma once
// Runs the built vorlip-cli as a process and captures what it printed.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace vorlip::testing {

struct CliRun {
  int status = -1;  // exit status; 128 + signal number when it was killed
  std::string out;
  std::string err;
  long peakKb = 0;  // the most memory it held at once (RunCli only; of the runner, when there is one)
};

// Runs vorlip-cli with `args` in the folder `workdir`; a run that takes
// longer than a minute is killed.
CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& workdir);

// Runs vorlip-cli with `args` in `workdir` and kills it (SIGKILL) once
// `after` has passed, unless it ended before; its output is dropped.
// Returns the exit status, or 128 + 9 when it was killed.
int RunCliKilledAfter(const std::vector<std::string>& args, const std::filesystem::path& workdir,
                      std::chrono::microseconds after);

// The same on a pseudo-terminal: standard output and standard error both
// go to it and come back together in `out`.
CliRun RunCliOnTerminal(const std::vector<std::string>& args, const std::filesystem::path& workdir);

// True when the program run is a Windows build (a ".exe", run under a
// runner): its file names follow that platform's rules.
bool CliIsWindowsBuild();

}  // namespace vorlip::testing
