// The keyboard buffer between a front end (any thread) and the program (its own thread).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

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

  // Ctrl+C. The flag is read before every step of the program, so it is a plain atomic.
  void RequestBreak();
  // Ctrl+C from a signal handler: only the lock-free flag is set, nobody is woken; a WaitForKey
  // in progress sees it when its timeout passes.
  void RequestBreakFromSignal() { breakRequested_.store(true, std::memory_order_relaxed); }
  bool BreakRequested() const { return breakRequested_.load(std::memory_order_relaxed); }
  const std::atomic<bool>& breakFlag() const { return breakRequested_; }
  // A termination keeps the break set, so that every wait still ends.
  void ClearBreak() {
    breakRequested_.store(false);
    if (terminationSignal_.load() != 0) breakRequested_.store(true);
  }

  // SIGTERM or SIGHUP, from a signal handler: the run ends at its next break check, by the way
  // of the break, but at once (no "*Break*", no report, no key wait). The signal is recorded
  // first, so that whoever sees the break set can tell the two apart.
  void RequestTerminationFromSignal(int signal) {
    terminationSignal_.store(signal);
    breakRequested_.store(true);
  }
  // The signal that ends the run, or 0.
  int TerminationSignal() const { return terminationSignal_.load(std::memory_order_relaxed); }

 private:
  mutable std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<Key> keys_;
  std::atomic<bool> breakRequested_{false};
  std::atomic<int> terminationSignal_{0};
};

}  // namespace dsa98
