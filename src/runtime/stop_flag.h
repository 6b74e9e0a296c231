// The request that the run stop: the break (Ctrl+C, the window closed) or a terminating signal.
//
// The key buffer owns the one flag of a run and sets it; every part that loops or waits is handed
// it read-only and looks at it before each step: the break check of the analyzer, the passes of
// the clock, the sample bits on the port, and the writes and opens that could wait for ever (a
// FIFO without a reader). It is one lock-free atomic, so that a signal handler may set it. What
// was written before the flag was set is seen by whoever sees it set.
#pragma once

#include <atomic>

namespace dsa98 {

class StopFlag {
 public:
  bool Requested() const noexcept { return set_.load(std::memory_order_acquire); }
  void Request() noexcept { set_.store(true, std::memory_order_release); }
  void Clear() noexcept { set_.store(false, std::memory_order_release); }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the flag");
  std::atomic<bool> set_{false};
};

}  // namespace dsa98
