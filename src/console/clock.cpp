/*
 * Supplies the default pass loops, which derived clocks may override, and the conversion of
 * hundredths to seconds.
 */
#include "console/clock.h"

namespace dsa98 {

void Clock::RunPasses(int32_t n, const StopFlag& stop) {
  for (int32_t k = 0; k < n; ++k) {
    if (stop.Requested()) return;
    Pass();
  }
}

void Clock::RunPassesFromNow(int32_t n, const StopFlag& stop) {
  BeginPasses();
  RunPasses(n, stop);
}

void Clock::Wait(double) {}

// Split before the conversion to float: 12345 gives 123 and 45, hence about 123.45.
float SecondsFromHundredths(int32_t hundredthsSinceMidnight) {
  const int32_t wholeSeconds = hundredthsSinceMidnight / 100;
  const int32_t hundredths = hundredthsSinceMidnight % 100;
  return static_cast<float>(wholeSeconds) + static_cast<float>(hundredths) / 100.0f;
}

}  // namespace dsa98
