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
  void Pass() override { Advance(pass_); }
  // n passes in one step, after one look at the break flag (see the .cpp).
  void RunPasses(int32_t n, const StopFlag& stop) override;
  // BeginPasses does nothing here, so a delay is RunPasses alone.
  void RunPassesFromNow(int32_t n, const StopFlag& stop) override;
  int64_t Nanoseconds() override { return seconds_ * 1'000'000'000 + picoseconds_ / kPicosecondsPerNanosecond; }
  bool IsReal() const override { return false; }
  void Wait(double seconds) override;

 private:
  static constexpr int64_t kPicosecondsPerNanosecond = 1000;
  static constexpr int64_t kPicosecondsPerSecond = 1'000'000'000'000;
  // Simulated time counts whole picoseconds, so a long run does not drift: whole seconds, and
  // the picoseconds within the second, so that a long run cannot overflow it either (a count of
  // picoseconds alone would after 106 simulated days, some minutes of wide sweeps).
  void Advance(int64_t picoseconds) {
    picoseconds_ += picoseconds;
    if (picoseconds_ >= kPicosecondsPerSecond) [[unlikely]] {
      seconds_ += picoseconds_ / kPicosecondsPerSecond;
      picoseconds_ %= kPicosecondsPerSecond;
    }
  }
  const int64_t pass_;
  int64_t seconds_ = 0;
  int64_t picoseconds_ = 0;
};

}  // namespace dsa98
