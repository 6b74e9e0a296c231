#include "platform/clock/virtual_clock.h"

#include <cmath>

namespace dsa98 {

namespace {

constexpr int64_t kPicosecondsPerHundredth = 10'000'000'000;
constexpr int32_t kNoonHundredths = 43200 * 100;

}  // namespace

VirtualClock::VirtualClock(double passSeconds)
    : pass_(std::llround(passSeconds * static_cast<double>(kPicosecondsPerSecond))) {}

float VirtualClock::SecondsSinceMidnight() {
  const int64_t hundredths = kNoonHundredths + seconds_ * 100 + picoseconds_ / kPicosecondsPerHundredth;
  return SecondsFromHundredths(static_cast<int32_t>(hundredths % kHundredthsPerDay));
}

void VirtualClock::RunPasses(int32_t n, const StopFlag& stop) {
  // A run of passes takes no time of the computer's here: a break set while it runs is one set
  // just after it. So one look stands for the n looks, and the run is all of its n passes, or none.
  if (n <= 0 || stop.Requested()) return;
  Advance(static_cast<int64_t>(n) * pass_);
}

void VirtualClock::RunPassesFromNow(int32_t n, const StopFlag& stop) {
  RunPasses(n, stop);
}

void VirtualClock::Wait(double seconds) {
  if (seconds > 0) Advance(std::llround(seconds * static_cast<double>(kPicosecondsPerSecond)));
}

}  // namespace dsa98
