// The real and the virtual clock: pacing of passes, the time of day, the break in a run of passes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/clock/real_clock.h"
#include "platform/clock/virtual_clock.h"

namespace dsa98 {
namespace {

TEST(VirtualClock, FortyThousandPassesOf25MicrosecondsAreOneSecondExactly) {
  VirtualClock clock(25e-6);
  EXPECT_FALSE(clock.IsReal());
  EXPECT_EQ(clock.SecondsSinceMidnight(), 43200.0f);
  const StopFlag noBreak;
  clock.BeginPasses();
  clock.RunPasses(39999, noBreak);
  clock.Pass();
  EXPECT_EQ(clock.Nanoseconds(), 1'000'000'000);
  EXPECT_EQ(clock.SecondsSinceMidnight(), 43201.0f);
}

TEST(VirtualClock, TimeOfDayIsTruncatedToHundredths) {
  VirtualClock clock(1e-3);
  const StopFlag noBreak;
  clock.RunPasses(9, noBreak);  // 9 ms
  EXPECT_EQ(clock.SecondsSinceMidnight(), 43200.0f);
  clock.Pass();
  EXPECT_EQ(clock.SecondsSinceMidnight(), 43200.0f + 1.0f / 100.0f);
  clock.RunPasses(254, noBreak);  // 0.264 s
  EXPECT_EQ(clock.SecondsSinceMidnight(), 43200.0f + 26.0f / 100.0f);
}

TEST(VirtualClock, TheDayPassesMidnight) {
  VirtualClock clock(1.0);
  clock.Wait(43199.5);
  EXPECT_EQ(clock.SecondsSinceMidnight(), 86399.5f);
  clock.Wait(1.0);
  EXPECT_EQ(clock.SecondsSinceMidnight(), 0.5f);
}

TEST(VirtualClock, ALongRunDoesNotDrift) {
  VirtualClock clock(25e-6);
  const StopFlag noBreak;
  for (int k = 0; k < 100; ++k) clock.RunPasses(40000, noBreak);
  EXPECT_EQ(clock.Nanoseconds(), int64_t{100} * 1'000'000'000);
  EXPECT_EQ(clock.SecondsSinceMidnight(), 43300.0f);
}

TEST(VirtualClock, ABreakStopsARunOfPasses) {
  VirtualClock clock(25e-6);
  StopFlag stop;
  stop.Request();
  clock.RunPasses(1000, stop);
  EXPECT_EQ(clock.Nanoseconds(), 0);
}

// A delay is one step of simulated time, however many passes it has.
TEST(VirtualClock, ARunOfPassesIsOneStep) {
  VirtualClock clock(25e-6);
  const StopFlag noBreak;
  const auto before = std::chrono::steady_clock::now();
  for (int k = 0; k < 10; ++k) clock.RunPassesFromNow(2'000'000'000, noBreak);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
  EXPECT_EQ(clock.Nanoseconds(), int64_t{10} * 2'000'000'000 * 25'000);
  clock.RunPasses(-5, noBreak);
  clock.RunPasses(0, noBreak);
  EXPECT_EQ(clock.Nanoseconds(), int64_t{10} * 2'000'000'000 * 25'000);
}

// Years of simulated time: the count neither overflows nor drifts.
TEST(VirtualClock, YearsOfPassesKeepCounting) {
  VirtualClock clock(25e-6);
  const StopFlag noBreak;
  const int32_t passesPerHour = 3600 * 40000;
  for (int hour = 0; hour < 3 * 365 * 24; ++hour) clock.RunPasses(passesPerHour, noBreak);
  EXPECT_EQ(clock.Nanoseconds(), int64_t{3 * 365} * 86400 * 1'000'000'000);
  EXPECT_EQ(clock.SecondsSinceMidnight(), 43200.0f);
  clock.Pass();
  EXPECT_EQ(clock.Nanoseconds(), int64_t{3 * 365} * 86400 * 1'000'000'000 + 25'000);
}

TEST(VirtualClock, WaitAdvancesSimulatedTimeOnly) {
  VirtualClock clock(25e-6);
  const auto before = std::chrono::steady_clock::now();
  clock.Wait(0.5);
  EXPECT_EQ(clock.Nanoseconds(), 500'000'000);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
}

TEST(RealClock, TwoHundredPassesOf25MicrosecondsTakeAtLeast5Milliseconds) {
  RealClock clock(25e-6);
  EXPECT_TRUE(clock.IsReal());
  const StopFlag noBreak;
  // Read before the run starts: the deadlines count from BeginPasses, which comes after.
  const int64_t start = clock.Nanoseconds();
  clock.BeginPasses();
  clock.RunPasses(200, noBreak);
  const int64_t elapsed = clock.Nanoseconds() - start;
  EXPECT_GE(elapsed, 5'000'000);
  EXPECT_LT(elapsed, 500'000'000);
}

TEST(RealClock, DeadlinesCountFromTheStartOfTheRun) {
  RealClock clock(25e-6);
  const StopFlag noBreak;
  const int64_t start = clock.Nanoseconds();
  clock.BeginPasses();
  clock.RunPasses(100, noBreak);
  clock.RunPasses(100, noBreak);  // the same run: no new start
  EXPECT_GE(clock.Nanoseconds() - start, 5'000'000);
}

TEST(RealClock, ABreakStopsARunOfPassesAtOnce) {
  RealClock clock(1.0);
  StopFlag stop;
  stop.Request();
  clock.BeginPasses();
  const int64_t start = clock.Nanoseconds();
  clock.RunPasses(10, stop);
  EXPECT_LT(clock.Nanoseconds() - start, 100'000'000);
}

// Sets the time zone of the process for the life of the object (the tests run one a process).
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// Hundredths of a second since midnight of the day nine hours east of UTC, from the system clock.
int32_t HundredthsSinceMidnightUtcPlus9() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const int64_t hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() / 10;
  return static_cast<int32_t>((hundredths + int64_t{9} * 3600 * 100) % (int64_t{86400} * 100));
}

// In a zone nine hours east of UTC (named the POSIX way, so no zone files are needed) the time of
// day is UTC + 9 h: the local time, not UTC, in whole hundredths of a second.
TEST(RealClock, SecondsSinceMidnightIsTheLocalTimeOfDayInHundredths) {
  TimeZone tokyo("JST-9");
  RealClock clock(25e-6);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int32_t before = HundredthsSinceMidnightUtcPlus9();
    const float seconds = clock.SecondsSinceMidnight();
    const int32_t after = HundredthsSinceMidnightUtcPlus9();
    if (after < before) continue;  // midnight came in between
    bool seen = false;
    for (int32_t h = before; h <= after; ++h) seen = seen || seconds == SecondsFromHundredths(h);
    EXPECT_TRUE(seen) << seconds << " s is not a time between " << before << " and " << after << " hundredths";
    return;
  }
  FAIL() << "midnight came three times";
}

TEST(TimeOfDay, HundredthsBecomeSecondsInSinglePrecision) {
  EXPECT_EQ(SecondsFromHundredths(0), 0.0f);
  EXPECT_EQ(SecondsFromHundredths(4320000), 43200.0f);
  EXPECT_EQ(SecondsFromHundredths(8639999), 86399.0f + 99.0f / 100.0f);
}

}  // namespace
}  // namespace dsa98
