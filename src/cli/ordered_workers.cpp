/*
 * Runs numbered jobs on several threads while the calling thread reports them strictly in order.
 * Workers draw numbers from a shared counter; the caller waits for each number in turn, and one
 * mutex and one condition variable serve both sides.
 */
#include "cli/ordered_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vorlip::cli {

unsigned Workers(std::size_t images) {
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
#ifdef VORLIP_TEST_HOOKS
  // Tests that need the images one after the other set the count.
  if (const char* set = std::getenv("VORLIP_CLI_WORKERS"); set && std::atoi(set) > 0)
    cores = static_cast<unsigned>(std::atoi(set));
#endif
  // The result lies between 1 and 8: 16 cores with 3 images give 3.
  return static_cast<unsigned>(std::min<std::size_t>({cores, 8, std::max<std::size_t>(images, 1)}));
}

void RunInOrder(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& work,
                const std::function<void(std::size_t)>& waiting, const std::function<void(std::size_t)>& report) {
  // Limits how far work may run ahead of the reports: with 4 workers, job 6 waits until job 0 is
  // reported.
  const std::size_t ahead = static_cast<std::size_t>(workers) + 2;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<char> done(count, 0);
  std::vector<std::exception_ptr> failed(count);
  std::size_t reported = 0;
  bool stopping = false;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  const auto stop = [&] {
    {
      std::lock_guard<std::mutex> guard(lock);
      stopping = true;
      changed.notify_all();
    }
    // Joined without the lock, which workers need to finish; a job already running is completed
    // first.
    for (std::thread& t : threads) t.join();
  };
  for (unsigned k = 0; k < std::max(workers, 1u); ++k) {
    threads.emplace_back([&] {
      for (std::size_t n; (n = next++) < count;) {
        {
          std::unique_lock<std::mutex> guard(lock);
          changed.wait(guard, [&] { return stopping || n < reported + ahead; });
          if (stopping) return;
        }
        std::exception_ptr error;
        try {
          work(n);
        } catch (...) {
          // An exception leaving a thread would end the program, so it is kept and rethrown to the
          // caller when its number comes up, after the earlier reports.
          error = std::current_exception();
        }
        std::lock_guard<std::mutex> guard(lock);
        failed[n] = error;
        done[n] = 1;
        changed.notify_all();
      }
    });
  }
  try {
    for (std::size_t n = 0; n < count; ++n) {
      waiting(n);
      {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return done[n] != 0; });
      }
      if (failed[n]) std::rethrow_exception(failed[n]);
      report(n);
      std::lock_guard<std::mutex> guard(lock);
      reported = n + 1;
      changed.notify_all();
    }
  } catch (...) {
    // The threads must be joined before the exception destroys them and the locals they use.
    stop();
    throw;
  }
  stop();
}

}  // namespace vorlip::cli
