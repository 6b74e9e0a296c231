#include "platform/clock/virtual_clock.h"

#include <cmath>

namespace dsa98 {

namespace {

constexpr double kPicosecondsPerSecond = 1e12;
constexpr int64_t kPicosecondsPerHundredth = 10'000'000'000;
constexpr int32_t kNoonHundredths = 43200 * 100;

// How many of n passes run: each pass looks at the flag first, and the run stops before the
// first pass that finds it set. Eight passes a round, each still with its own look, so the loop
// costs a load and a branch per pass; the time they take is added once, after the count.
[[gnu::always_inline]] inline int32_t PassesBeforeBreak(int32_t n, const std::atomic<bool>& breakRequested) {
  int32_t k = 0;
  for (; n - k >= 8; k += 8) {
    if (breakRequested.load(std::memory_order_relaxed)) return k;
    if (breakRequested.load(std::memory_order_relaxed)) return k + 1;
    if (breakRequested.load(std::memory_order_relaxed)) return k + 2;
    if (breakRequested.load(std::memory_order_relaxed)) return k + 3;
    if (breakRequested.load(std::memory_order_relaxed)) return k + 4;
    if (breakRequested.load(std::memory_order_relaxed)) return k + 5;
    if (breakRequested.load(std::memory_order_relaxed)) return k + 6;
    if (breakRequested.load(std::memory_order_relaxed)) return k + 7;
  }
  for (; k < n; ++k) {
    if (breakRequested.load(std::memory_order_relaxed)) return k;
  }
  return k;
}

}  // namespace

VirtualClock::VirtualClock(double passSeconds) : pass_(std::llround(passSeconds * kPicosecondsPerSecond)) {}

float VirtualClock::SecondsSinceMidnight() {
  const int64_t hundredths = kNoonHundredths + now_ / kPicosecondsPerHundredth;
  return SecondsFromHundredths(static_cast<int32_t>(hundredths % kHundredthsPerDay));
}

void VirtualClock::RunPasses(int32_t n, const std::atomic<bool>& breakRequested) {
  // k passes of P each: the same sum as adding P k times.
  now_ += static_cast<int64_t>(PassesBeforeBreak(n, breakRequested)) * pass_;
}

void VirtualClock::RunPassesFromNow(int32_t n, const std::atomic<bool>& breakRequested) {
  now_ += static_cast<int64_t>(PassesBeforeBreak(n, breakRequested)) * pass_;
}

void VirtualClock::Wait(double seconds) {
  if (seconds > 0) now_ += std::llround(seconds * kPicosecondsPerSecond);
}

}  // namespace dsa98
