/*
 * Paces passes by spinning on the steady clock, and takes the time of day from the system clock in
 * local time. BeginPasses sets the start that the deadlines of Pass count from; without it, a new
 * run counts on from the old start.
 */
#include "platform/clock/real_clock.h"

#include <cmath>
#include <ctime>
#include <thread>

namespace dsa98 {

namespace {

inline void PauseInSpin() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  asm volatile("" ::: "memory");
#endif
}

}  // namespace

RealClock::RealClock(double passSeconds, const std::atomic<uint32_t>* resumes)
    : pass_(static_cast<int64_t>(std::llround(passSeconds * 1e9))), resumes_(resumes), made_(Steady::now()),
      start_(made_) {}

float RealClock::SecondsSinceMidnight() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = now.time_since_epoch();
  // Whole hundredths, cut and not rounded: 987 ms into the second gives 98.
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch))
          .count() /
      10;
  const int32_t wholeSeconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  return SecondsFromHundredths(wholeSeconds * 100 + static_cast<int32_t>(hundredths));
}

void RealClock::BeginPasses() {
  start_ = Steady::now();
  passesDone_ = 0;
}

void RealClock::Pass() {
  ++passesDone_;
  // Counted from the start, not from the last return, so lateness does not add up: at 1 ms a pass,
  // the third ends at 3 ms even if the second ended at 2.4.
  const Steady::time_point deadline = start_ + pass_ * passesDone_;
  while (Steady::now() < deadline) PauseInSpin();
}

int64_t RealClock::Nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - made_).count();
}

void RealClock::Wait(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace dsa98
