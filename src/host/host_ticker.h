// A beat for what changes with time alone: while it is wanted, `tick` is called about every
// interval on a thread of its own (started the first time it is wanted). The progress of a long
// sweep moves so, when no column is drawn and no sweep ends for many seconds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace dsa98 {

class HostTicker {
 public:
  HostTicker(std::chrono::milliseconds interval, std::function<void()> tick);
  // Stops.
  ~HostTicker();
  HostTicker(const HostTicker&) = delete;
  HostTicker& operator=(const HostTicker&) = delete;

  // Any thread, the tick too. Without a thread to be had, nothing ticks.
  void Want(bool wanted);
  // Returns once no tick runs or will; the owner's thread.
  void Stop();

 private:
  void Work();

  const std::chrono::milliseconds interval_;
  const std::function<void()> tick_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool wanted_ = false;
  bool stopping_ = false;
  bool started_ = false;
  std::thread thread_;
};

}  // namespace dsa98
