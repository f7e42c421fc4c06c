/*
 * Starts vorlip-cli as a child process in a folder the test names, and reports how it ended and,
 * except for a run killed on purpose, what it printed. Each way of running builds an argument
 * vector with Argv, notes the time, starts the child and finishes in Wait, which reaps it and
 * turns its end into one number. Plain runs collect output in files, while terminal runs read it
 * from a pseudo-terminal as it comes.
 */
#include "run_cli.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vorlip::testing {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

constexpr auto kLimit = std::chrono::seconds(60);

// The pointers lead into the strings of `argv`, which must stay alive and unchanged until the
// child has started. exec and posix_spawn need the closing null.
std::vector<char*> Argv(std::vector<std::string>& argv) {
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  return raw;
}

// Waits for `pid`, killing it once the limit has passed; `peakKb` gets the
// most memory it held at once.
int Wait(pid_t pid, std::chrono::steady_clock::time_point start, long* peakKb = nullptr) {
  int wstatus = 0;
  for (;;) {
    rusage usage{};
    pid_t got = wait4(pid, &wstatus, WNOHANG, &usage);
    if (got == pid && peakKb) *peakKb = usage.ru_maxrss;
    if (got == pid) break;
    if (got < 0) throw std::runtime_error("lost vorlip-cli");
    // The loop goes on after the kill, because the child must still be reaped. A run past the
    // limit therefore returns 128 + 9 = 137, like one killed on purpose.
    if (std::chrono::steady_clock::now() - start > kLimit) kill(pid, SIGKILL);
    usleep(1000);
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

const char* Program() {
  const char* program = std::getenv("VORLIP_CLI");
  return program && *program ? program : VORLIP_CLI_PATH;
}

}  // namespace

// Standard output and standard error both arrive in `out`, and `err` stays empty. The program is
// VORLIP_CLI_PATH whatever the environment says.
CliRun RunCliOnTerminal(const std::vector<std::string>& args, const fs::path& workdir) {
  std::vector<std::string> argv{VORLIP_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw = Argv(argv);
  const auto start = std::chrono::steady_clock::now();
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("no pseudo-terminal");
  if (pid == 0) {
    if (chdir(workdir.c_str()) != 0) _exit(126);
    execv(raw[0], raw.data());
    _exit(127);
  }
  CliRun run;
  char buffer[4096];
  while (std::chrono::steady_clock::now() - start < kLimit) {
    pollfd p{master, POLLIN, 0};
    // The short timeout lets the loop look at the limit even while the child prints nothing.
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // the child closed the terminal (EIO)
    run.out.append(buffer, static_cast<std::size_t>(n));
  }
  // Waiting comes after reading, since a child facing a full terminal buffer would never end. The
  // terminal stays open until then, as closing it could hang up the child.
  run.status = Wait(pid, start);
  close(master);
  return run;
}

int RunCliKilledAfter(const std::vector<std::string>& args, const fs::path& workdir, std::chrono::microseconds after) {
  std::vector<std::string> argv{Program()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw = Argv(argv);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Beside the working folder, not in it, so that tests listing that folder don't find it.
  const std::string drop = (workdir / ".." / ("vorlip-cli-dropped-" + std::to_string(getpid()))).string();
  posix_spawn_file_actions_addopen(&actions, 1, drop.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
  pid_t pid = 0;
  // Taken before the spawn, so `after` includes the time to start, and a small value can kill the
  // program before it has done anything.
  const auto start = std::chrono::steady_clock::now();
  int rc = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start vorlip-cli");
  std::this_thread::sleep_until(start + after);
  kill(pid, SIGKILL);  // harmless when it has ended: it is not reaped yet
  const int status = Wait(pid, start);
  fs::remove(drop);
  return status;
}

bool CliIsWindowsBuild() { return fs::path(Program()).extension() == ".exe"; }

CliRun RunCli(const std::vector<std::string>& args, const fs::path& workdir) {
  // A capture folder for each run: tests run several at once.
  static std::atomic<int> runs{0};
  // The process id keeps test processes apart, the counter the threads within one.
  const fs::path capture =
      fs::temp_directory_path() / ("vorlip-cli-capture-" + std::to_string(getpid()) + "-" + std::to_string(runs++));
  fs::create_directories(capture);
  const std::string outPath = (capture / "out").string(), errPath = (capture / "err").string();
  // An empty file of its own as standard input, not /dev/null: a test that
  // watches /dev/null for opens may run beside these.
  const std::string inPath = (capture / "in").string();

  // VORLIP_CLI names another build of the program to run, VORLIP_CLI_RUNNER
  // a program that runs it (for a Windows build: wine).
  const char* runner = std::getenv("VORLIP_CLI_RUNNER");
  std::vector<std::string> argv;
  if (runner && *runner) argv.push_back(runner);
  argv.push_back(Program());
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw = Argv(argv);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Actions run in the order added, so the files above are opened before the folder changes.
  posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  // With a runner, raw[0] is the runner, looked up in PATH if it has no slash, and the status and
  // peak memory are its own.
  int rc = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start vorlip-cli");

  CliRun run;
  run.status = Wait(pid, start, &run.peakKb);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  fs::remove_all(capture);
  return run;
}

}  // namespace vorlip::testing
