// The paced busy-wait and its calibration against the time of day.
#include <cstdint>

#include "console/clock.h"
#include "console/console.h"
#include "console/conversions.h"
#include "control/program.h"
#include "link/link.h"

namespace dsa98 {

void Delay(Program& p, int16_t n) {
  if (n <= 0) return;
  // Each pass checks the break and then waits for its own deadline, so the loop is real time
  // and cannot be removed by the optimiser. RunPasses stops before a pass that finds the break
  // set; the check after it then ends the program.
  p.clock.RunPassesFromNow(n, p.console.keys().breakFlag());
  p.console.CheckBreak();
  // A delay is a moment between two operations: a long sweep on the real clock shows its screen
  // from here (nothing to do on the virtual clock).
  p.console.ShowChangesIfDue();
}

namespace {

void ShowLoadingScreen(Program& p) {
  Console& c = p.console;
  c.MoveCursor(1, 1);
  c.WriteText(p.bannerText, TextEnd::LineEnd);
  c.WriteText("", TextEnd::LineEnd);
  c.WriteText("Now Loading.....", TextEnd::LineEnd);
  c.WriteText("", TextEnd::LineEnd);
}

// 40000 passes of the same form as a Delay pass: break check, then the paced pass.
void TimedLoop(Program& p) {
  p.clock.BeginPasses();
  for (float counter = 1.0f; counter <= 40000.0f; counter += 1.0f) {
    p.console.CheckBreak();
    p.clock.Pass();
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

void CalibrateDelay(Program& p) {
  ShowLoadingScreen(p);
  float t0 = p.console.clock().SecondsSinceMidnight();
  TimedLoop(p);
  float t1 = p.console.clock().SecondsSinceMidnight();
  p.sweep.delayCount = DelayCountFor(t0, t1);
  p.sweep.sweepMode = 1;
}

}  // namespace dsa98
