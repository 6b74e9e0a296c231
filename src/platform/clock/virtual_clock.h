// The virtual clock: simulated time that a pass advances by P at once. The day starts at noon.
#pragma once

#include <cstdint>

#include "console/clock.h"

namespace dsa98 {

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double passSeconds);

  // 43200 + the simulated seconds, truncated to hundredths; it passes midnight like a real day.
  float SecondsSinceMidnight() override;
  void BeginPasses() override {}
  void Pass() override { now_ += pass_; }
  // Still n passes, each after its look at the break flag, so a break stops a delay midway.
  void RunPasses(int32_t n, const std::atomic<bool>& breakRequested) override;
  // BeginPasses does nothing here, so a delay is RunPasses alone.
  void RunPassesFromNow(int32_t n, const std::atomic<bool>& breakRequested) override;
  int64_t Nanoseconds() override { return now_ / kPicosecondsPerNanosecond; }
  bool IsReal() const override { return false; }
  void Wait(double seconds) override;

 private:
  static constexpr int64_t kPicosecondsPerNanosecond = 1000;
  // Simulated time counts whole picoseconds, so a long run does not drift.
  const int64_t pass_;
  int64_t now_ = 0;
};

}  // namespace dsa98
