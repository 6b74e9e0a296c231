/*
 * Runs one worker thread that sleeps until ticks are wanted, then calls the tick once per
 * interval; the flags are shared under one mutex.
 */
#include "host/host_ticker.h"

#include <system_error>
#include <utility>

#include "host/quiet_thread.h"

namespace dsa98 {

HostTicker::HostTicker(std::chrono::milliseconds interval, std::function<void()> tick)
    : interval_(interval), tick_(std::move(tick)) {}

HostTicker::~HostTicker() { Stop(); }

void HostTicker::Want(bool wanted) {
  std::lock_guard lock(mutex_);
  if (wanted == wanted_ || stopping_) return;
  wanted_ = wanted;
  // Set before the attempt, so a thread that could not be started is not tried again.
  if (wanted && !started_) {
    started_ = true;
    try {
      thread_ = QuietThread([this] { Work(); });
    } catch (const std::system_error&) {
    }
  }
  changed_.notify_all();
}

void HostTicker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void HostTicker::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return wanted_ || stopping_; });
    // Only stopping cuts this wait short.
    if (changed_.wait_for(lock, interval_, [this] { return stopping_; })) return;
    if (!wanted_) continue;
    // Unlocked, so the tick itself may call Want.
    lock.unlock();
    tick_();
    lock.lock();
  }
}

}  // namespace dsa98
