// The real clock: passes paced on the steady clock, the time of day from the local clock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "console/clock.h"

namespace dsa98 {

class RealClock : public Clock {
 public:
  // `resumes`, when given, counts the program's continuations after a stop (SIGCONT).
  explicit RealClock(double passSeconds, const std::atomic<uint32_t>* resumes = nullptr);

  float SecondsSinceMidnight() override;
  void BeginPasses() override;
  // Spins until start + k * P; never sleeps, so the pace holds to the steady clock's resolution.
  void Pass() override;
  int64_t Nanoseconds() override;
  bool IsReal() const override { return true; }
  uint32_t Resumes() const override { return resumes_ ? resumes_->load(std::memory_order_relaxed) : 0; }
  void Wait(double seconds) override;

 private:
  using Steady = std::chrono::steady_clock;
  const std::chrono::nanoseconds pass_;
  const std::atomic<uint32_t>* const resumes_;
  const Steady::time_point made_;
  Steady::time_point start_;
  int64_t passesDone_ = 0;
};

}  // namespace dsa98
