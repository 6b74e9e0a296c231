// The paced busy-wait and its calibration against the time of day.
#include <cstdint>

#include "console/clock.h"
#include "link/break_check.h"
#include "link/link.h"
#include "runtime/conversions.h"

namespace dsa98 {

void Delay(const LinkContext& link, int16_t n) {
  if (n <= 0) return;
  // Each pass checks the break and then waits for its own deadline, so the loop is real time
  // and cannot be removed by the optimiser. RunPasses stops before a pass that finds the break
  // set; the check after it then ends the program.
  link.clock.RunPassesFromNow(n, link.stop);
  CheckBreak(link);
  link.afterDelay();
}

namespace {

// 40000 passes of the same form as a Delay pass: break check, then the paced pass.
void TimedLoop(const LinkContext& link) {
  link.clock.BeginPasses();
  for (float counter = 1.0f; counter <= 40000.0f; counter += 1.0f) {
    CheckBreak(link);
    link.clock.Pass();
  }
}

int16_t DelayCountFor(float t0, float t1) {
  float elapsed = t1 - t0;
  // The day rolled over during the loop: the time of day restarted at 0.
  if (elapsed < 0.0f) elapsed = elapsed + 86400.0f;
  // A loop that the clock saw take no time ran faster than any count we can keep; so does one
  // whose count would not leave room for the doubled frame delay in an int16.
  if (elapsed <= 0.0f) return kMaxDelayCount;
  float quotient = 100.0f / elapsed;
  if (quotient > static_cast<float>(kMaxDelayCount)) return kMaxDelayCount;
  return RoundToInt16(quotient);
}

}  // namespace

int16_t CalibrateDelay(const LinkContext& link) {
  const float t0 = link.clock.SecondsSinceMidnight();
  TimedLoop(link);
  const float t1 = link.clock.SecondsSinceMidnight();
  return DelayCountFor(t0, t1);
}

}  // namespace dsa98
