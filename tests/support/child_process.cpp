/*
 * Runs the body in a forked child while the parent polls for its end, and reports an exit status,
 * a signal or a timeout.
 */
#include "support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace vorlip::testing {

ChildEnd RunInChild(const std::function<int()>& body, std::chrono::milliseconds limit) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    // This status stays when the body throws; the exception must not unwind into the child's copy
    // of the test program.
    int status = 125;
    try {
      status = body();
    } catch (...) {
    }
    ::_exit(status);
  }
  ChildEnd end;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int wstatus = 0;
  for (;;) {
    const pid_t got = ::waitpid(pid, &wstatus, WNOHANG);
    if (got == pid) break;
    if (got < 0) throw std::runtime_error("lost the child process");
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wstatus, 0);
      // A child killed here reports only the timeout: signal stays 0 although SIGKILL ended it.
      end.timedOut = true;
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(wstatus)) end.exitStatus = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) end.signal = WTERMSIG(wstatus);
  return end;
}

}  // namespace vorlip::testing
