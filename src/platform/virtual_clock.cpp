/*
 * Keeps time as a picosecond count that passes and waits advance, and reads it as a time of day
 * starting from noon and wrapping at midnight.
 */
#include "platform/virtual_clock.h"

#include <cmath>

namespace dsa98 {

namespace {

constexpr double kPicosecondsPerSecond = 1e12;
constexpr int64_t kPicosecondsPerHundredth = 10'000'000'000;
constexpr int32_t kNoonHundredths = 43200 * 100;

}  // namespace

VirtualClock::VirtualClock(double passSeconds) : pass_(std::llround(passSeconds * kPicosecondsPerSecond)) {}

float VirtualClock::SecondsSinceMidnight() {
  // The division drops part hundredths: 25,000,000,000 ps counts as 2, giving noon plus 0.02 s.
  const int64_t hundredths = kNoonHundredths + now_ / kPicosecondsPerHundredth;
  return SecondsFromHundredths(static_cast<int32_t>(hundredths % kHundredthsPerDay));
}

void VirtualClock::RunPasses(int32_t n, const std::atomic<bool>& breakRequested) {
  int64_t now = now_;
  for (int32_t k = 0; k < n; ++k) {
    if (breakRequested.load(std::memory_order_relaxed)) break;
    now += pass_;
  }
  now_ = now;
}

void VirtualClock::Wait(double seconds) {
  if (seconds > 0) now_ += std::llround(seconds * kPicosecondsPerSecond);
}

}  // namespace dsa98
