// The keyboard buffer between a front end (any thread) and the program (its own thread).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "runtime/stop_flag.h"
#include "runtime/text.h"

namespace dsa98 {

struct Key {
  enum class Kind : uint8_t { Character, Enter, Backspace, Delete, Left, Right };
  Kind kind = Kind::Character;
  Text bytes;  // one byte, or two for a double-byte character (Kind::Character only)

  static Key Character(Text bytes) { return Key{Kind::Character, std::move(bytes)}; }
  static Key Editing(Kind kind) { return Key{kind, {}}; }
  friend bool operator==(const Key&, const Key&) = default;
};

class KeyBuffer {
 public:
  void Push(Key key);
  std::optional<Key> Pop();
  void Clear();
  bool Empty() const;
  // Blocks until a key is waiting, the break is requested or the timeout passes.
  void WaitForKey(std::chrono::milliseconds timeout);

  // The run's stop flag: set by the break and by a termination.
  const StopFlag& stop() const { return stop_; }

  // Ctrl+C: the flag is set and a WaitForKey in progress is woken.
  void RequestBreak();
  // Ctrl+C from a signal handler: only the lock-free flag is set, nobody is woken; a WaitForKey
  // in progress sees it when its timeout passes.
  void RequestBreakFromSignal() { stop_.Request(); }
  // A termination keeps the flag set, so that every wait still ends.
  void ClearBreak() {
    stop_.Clear();
    if (terminationSignal_.load() != 0) stop_.Request();
  }

  // SIGTERM or SIGHUP, from a signal handler: the run ends at its next break check, by the way
  // of the break, but at once (no "*Break*", no report, no key wait). The signal is recorded
  // first, so that whoever sees the break set can tell the two apart.
  void RequestTerminationFromSignal(int signal) {
    terminationSignal_.store(signal);
    stop_.Request();
  }
  // The signal that ends the run, or 0.
  int TerminationSignal() const { return terminationSignal_.load(std::memory_order_relaxed); }

 private:
  mutable std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<Key> keys_;
  StopFlag stop_;
  std::atomic<int> terminationSignal_{0};
};

}  // namespace dsa98
