/*
 * A mutex-guarded queue hands keys from one thread to another, and one condition variable wakes
 * the waiting side for a key or a break.
 */
#include "console/keyboard.h"

namespace dsa98 {

void KeyBuffer::Push(Key key) {
  {
    std::lock_guard lock(mutex_);
    keys_.push_back(std::move(key));
  }
  waiting_.notify_all();
}

std::optional<Key> KeyBuffer::Pop() {
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return std::nullopt;
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyBuffer::Clear() {
  std::lock_guard lock(mutex_);
  keys_.clear();
}

bool KeyBuffer::Empty() const {
  std::lock_guard lock(mutex_);
  return keys_.empty();
}

void KeyBuffer::WaitForKey(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // A timeout returns just like a key does, so callers must check again.
  waiting_.wait_for(lock, timeout, [this] { return !keys_.empty() || stop_.Requested(); });
}

void KeyBuffer::RequestBreak() {
  {
    // Without the lock, a break set between a waiter's check and its sleep would go unnoticed
    // until the timeout.
    std::lock_guard lock(mutex_);
    stop_.Request();
  }
  waiting_.notify_all();
}

}  // namespace dsa98
