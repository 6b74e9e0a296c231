// The paced busy-wait and its calibration against the time of day.
#include <cstdint>
#include <iostream>
#include <string>

#include "console/clock.h"
#include "link/break_check.h"
#include "link/link.h"
#include "runtime/conversions.h"
#include "runtime/host_error.h"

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

float LoopSeconds(float t0, float t1) {
  float elapsed = t1 - t0;
  // The day rolled over during the loop: the time of day restarted at 0.
  if (elapsed < 0.0f) elapsed = elapsed + 86400.0f;
  return elapsed;
}

int16_t DelayCountFor(float elapsed) {
  // A loop that the clock saw take no time ran faster than any count we can keep; so does one
  // whose count would not leave room for the doubled frame delay in an int16.
  if (elapsed <= 0.0f) return kMaxDelayCount;
  float quotient = 100.0f / elapsed;
  if (quotient > static_cast<float>(kMaxDelayCount)) return kMaxDelayCount;
  return RoundToInt16(quotient);
}

// The timed loop on the time of day, as the count is made of it, and on the clock's steady time
// beside it, which no setting of the clock moves. Each reading of the time of day lies between two
// steady readings, so that the steady time between them is known within bounds however long the
// thread waited between two readings.
struct Measurement {
  float seconds = 0;  // on the time of day
  double leastSteadySeconds = 0, mostSteadySeconds = 0;
  bool stopped = false;  // the program was stopped and continued during it
};

Measurement MeasureTimedLoop(const LinkContext& link) {
  Clock& clock = link.clock;
  const uint32_t resumes = clock.Resumes();
  const int64_t beforeT0 = clock.Nanoseconds();
  const float t0 = clock.SecondsSinceMidnight();
  const int64_t afterT0 = clock.Nanoseconds();
  TimedLoop(link);
  const int64_t beforeT1 = clock.Nanoseconds();
  const float t1 = clock.SecondsSinceMidnight();
  const int64_t afterT1 = clock.Nanoseconds();
  return {LoopSeconds(t0, t1), static_cast<double>(beforeT1 - afterT0) * 1e-9,
          static_cast<double>(afterT1 - beforeT0) * 1e-9, clock.Resumes() != resumes};
}

// The readings of the time of day are hundredths of a second, in single precision (1/128 s near
// midnight): the loop's time on it is off by 0.02 s at most.
constexpr double kLargestReadingError = 0.05;

// Why a measurement on the real clock cannot be trusted, or nothing. A stop of the program makes
// the loop late by the time it stood (its passes catch up on their deadlines only after it), and a
// time of day that was set or changed to summer time during it measures something else.
std::string Disturbance(const Measurement& m) {
  if (m.stopped) return "the program was stopped during the delay calibration";
  if (m.seconds < m.leastSteadySeconds - kLargestReadingError || m.seconds > m.mostSteadySeconds + kLargestReadingError)
    return "the time of day was changed during the delay calibration";
  return {};
}

}  // namespace

int16_t CalibrateDelay(const LinkContext& link) {
  constexpr int kMeasurements = 5;
  Measurement m = MeasureTimedLoop(link);
  // Simulated time can be neither stopped nor set: its one measurement stands.
  if (!link.clock.IsReal()) return DelayCountFor(m.seconds);
  for (int made = 1;; ++made) {
    const std::string why = Disturbance(m);
    if (why.empty()) break;
    if (made == kMeasurements) {
      ReportHostNote(std::cerr, why + " each of " + std::to_string(kMeasurements) +
                                    " times; the delay count may be wrong (restart with key 9 to measure again)");
      break;
    }
    ReportHostNote(std::cerr, why + "; measuring again");
    m = MeasureTimedLoop(link);
  }
  return DelayCountFor(m.seconds);
}

}  // namespace dsa98
