#pragma once
// Runs a piece of a test in a child process, so that a hang or a killing
// signal ends the child and not the test program.
#include <chrono>
#include <functional>

namespace vorlip::testing {

struct ChildEnd {
  bool timedOut = false;  // killed after the time limit
  int exitStatus = -1;    // when it exited
  int signal = 0;         // when a signal ended it
};

// Forks, runs `body` in the child and exits with what it returns; kills the
// child when it runs longer than `limit`.
ChildEnd RunInChild(const std::function<int()>& body, std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace vorlip::testing
