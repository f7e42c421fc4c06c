// Times programs from exec to their first window on the screen: the X
// server's first MapNotify of a new top-level window (under a window manager
// that is the frame it puts around the program's window).  The programs take
// turns, so the machine's drift touches them alike; prints each one's median
// and the ratio of the second to the first.
//
//   first_map RUNS PROGRAM_A PROGRAM_B
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Waits up to `ms` for the next event; null when none came.
std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> NextEvent(xcb_connection_t* x, int ms) {
  for (;;) {
    if (xcb_generic_event_t* e = xcb_poll_for_event(x)) return {e, &std::free};
    pollfd p{xcb_get_file_descriptor(x), POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return {nullptr, &std::free};
  }
}

// Leftover events of the last run (its windows going away).
void Drain(xcb_connection_t* x, int quietMs) {
  while (NextEvent(x, quietMs)) {
  }
}

double MillisecondsToFirstMap(xcb_connection_t* x, const char* program) {
  Drain(x, 100);
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  double ms = -1;
  while (auto e = NextEvent(x, 10000)) {
    if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[1]) < 1) {
    std::fprintf(stderr, "usage: first_map RUNS PROGRAM_A PROGRAM_B\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "first_map: no X display\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    for (auto [program, times] : {std::pair{argv[2], &a}, std::pair{argv[3], &b}}) {
      const double ms = MillisecondsToFirstMap(x, program);
      if (ms < 0) {
        std::fprintf(stderr, "first_map: %s showed no window within 10 s\n", program);
        return 1;
      }
      times->push_back(ms);
    }
  }
  const double ma = Median(a), mb = Median(b);
  std::printf("%-40s %8.1f ms\n%-40s %8.1f ms\nratio %.2f (median of %d runs each)\n", argv[2], ma, argv[3], mb,
              mb / ma, runs);
  xcb_disconnect(x);
  return 0;
}
