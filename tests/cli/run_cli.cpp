#include "run_cli.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace vorlip::testing {

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

const char* Program() {
  const char* program = std::getenv("VORLIP_CLI");
  return program && *program ? program : VORLIP_CLI_PATH;
}

}  // namespace

bool CliIsWindowsBuild() { return fs::path(Program()).extension() == ".exe"; }

CliRun RunCli(const std::vector<std::string>& args, const fs::path& workdir) {
  const fs::path capture = fs::temp_directory_path() / ("vorlip-cli-capture-" + std::to_string(getpid()));
  fs::create_directories(capture);
  const std::string outPath = (capture / "out").string(), errPath = (capture / "err").string();

  // VORLIP_CLI names another build of the program to run, VORLIP_CLI_RUNNER
  // a program that runs it (for a Windows build: wine).
  const char* runner = std::getenv("VORLIP_CLI_RUNNER");
  std::vector<std::string> argv;
  if (runner && *runner) argv.push_back(runner);
  argv.push_back(Program());
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start vorlip-cli");

  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) throw std::runtime_error("lost vorlip-cli");
  CliRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  fs::remove_all(capture);
  return run;
}

}  // namespace vorlip::testing
