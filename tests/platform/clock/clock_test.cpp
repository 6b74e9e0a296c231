// The real and the virtual clock: pacing of passes, the time of day, the break in a run of passes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>

#include "platform/clock/real_clock.h"
#include "platform/clock/virtual_clock.h"

namespace dsa98 {
namespace {

TEST(VirtualClock, FortyThousandPassesOf25MicrosecondsAreOneSecondExactly) {
  VirtualClock clock(25e-6);
  EXPECT_FALSE(clock.IsReal());
  EXPECT_EQ(clock.SecondsSinceMidnight(), 43200.0f);
  std::atomic<bool> noBreak{false};
  clock.BeginPasses();
  clock.RunPasses(39999, noBreak);
  clock.Pass();
  EXPECT_EQ(clock.Nanoseconds(), 1'000'000'000);
  EXPECT_EQ(clock.SecondsSinceMidnight(), 43201.0f);
}

TEST(VirtualClock, TimeOfDayIsTruncatedToHundredths) {
  VirtualClock clock(1e-3);
  std::atomic<bool> noBreak{false};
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
  std::atomic<bool> noBreak{false};
  for (int k = 0; k < 100; ++k) clock.RunPasses(40000, noBreak);
  EXPECT_EQ(clock.Nanoseconds(), int64_t{100} * 1'000'000'000);
  EXPECT_EQ(clock.SecondsSinceMidnight(), 43300.0f);
}

TEST(VirtualClock, ABreakStopsARunOfPasses) {
  VirtualClock clock(25e-6);
  std::atomic<bool> breakRequested{true};
  clock.RunPasses(1000, breakRequested);
  EXPECT_EQ(clock.Nanoseconds(), 0);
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
  std::atomic<bool> noBreak{false};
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
  std::atomic<bool> noBreak{false};
  const int64_t start = clock.Nanoseconds();
  clock.BeginPasses();
  clock.RunPasses(100, noBreak);
  clock.RunPasses(100, noBreak);  // the same run: no new start
  EXPECT_GE(clock.Nanoseconds() - start, 5'000'000);
}

TEST(RealClock, ABreakStopsARunOfPassesAtOnce) {
  RealClock clock(1.0);
  std::atomic<bool> breakRequested{true};
  clock.BeginPasses();
  const int64_t start = clock.Nanoseconds();
  clock.RunPasses(10, breakRequested);
  EXPECT_LT(clock.Nanoseconds() - start, 100'000'000);
}

TEST(RealClock, SecondsSinceMidnightIsATimeOfTheDayInHundredths) {
  RealClock clock(25e-6);
  const float seconds = clock.SecondsSinceMidnight();
  EXPECT_GE(seconds, 0.0f);
  EXPECT_LT(seconds, 86400.0f);
  const float hundredths = seconds * 100.0f;
  EXPECT_NEAR(hundredths, std::round(hundredths), 0.5f);
}

TEST(TimeOfDay, HundredthsBecomeSecondsInSinglePrecision) {
  EXPECT_EQ(SecondsFromHundredths(0), 0.0f);
  EXPECT_EQ(SecondsFromHundredths(4320000), 43200.0f);
  EXPECT_EQ(SecondsFromHundredths(8639999), 86399.0f + 99.0f / 100.0f);
}

}  // namespace
}  // namespace dsa98
