// The pace of the simulated unit's sweeps in a live front end: each key poll's screen is shown at
// once, then the wait lasts until the wall clock has caught up with the sweep's time on the
// analyzer's clock (or with 1/N s at a rate of its own), spent in the front end's own key waits;
// a key ends it at once. The first poll waits for nothing.
#include "platform/frontend/common/sweep_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "console/screen.h"
#include "support/console_fakes.h"

namespace dsa98 {
namespace {

using namespace std::chrono_literals;
using WallClock = std::chrono::steady_clock;

// A front end whose waits sleep a slice, and a key that comes in the middle of one if asked.
class SleepingFrontEnd : public Operator {
 public:
  explicit SleepingFrontEnd(KeyBuffer& keys) : keys_(keys) {}
  void BeginTurn(Turn) override {}
  void AwaitKeys(Turn turn) override {
    waits.push_back(turn);
    if (keyAtWait && waits.size() == *keyAtWait) keys_.Push(Key::Character("8"));
    keys_.WaitForKey(5ms);
  }
  void Present(const Screen&) override { ++presents; }

  std::vector<Turn> waits;
  std::optional<std::size_t> keyAtWait;
  int presents = 0;

 private:
  KeyBuffer& keys_;
};

class SweepPacerTest : public ::testing::Test {
 protected:
  // One key poll after a sweep that took this long on the analyzer's clock; its wall time.
  std::chrono::duration<double> Poll(SweepPacer& pacer, std::chrono::milliseconds sweep) {
    clock.passes += sweep.count() * 1000 / 25;  // the fake clock's passes of 25 us
    const auto start = WallClock::now();
    pacer.BeginTurn(Turn::KeyPoll);
    pacer.Present(screen);
    return WallClock::now() - start;
  }

  KeyBuffer keys;
  SleepingFrontEnd frontEnd{keys};
  testing::InstantClock clock;
  Screen screen;
};

TEST_F(SweepPacerTest, EachPollWaitsTheTimeOfItsSweep) {
  SweepPacer pacer(frontEnd, keys, clock, std::nullopt);
  EXPECT_LT(Poll(pacer, 300ms), 100ms) << "the first poll has nothing to catch up with";
  EXPECT_TRUE(frontEnd.waits.empty());
  const auto waited = Poll(pacer, 120ms);
  EXPECT_GE(waited, 120ms);
  EXPECT_LT(waited, 1s);
  EXPECT_EQ(frontEnd.presents, 2) << "shown before the wait";
  ASSERT_FALSE(frontEnd.waits.empty());
  for (Turn turn : frontEnd.waits) EXPECT_EQ(turn, Turn::KeyPoll) << "the front end's own key waits";
  // A screen shown again within the same poll (a sweep drawn later) does not wait again.
  const auto start = WallClock::now();
  pacer.Present(screen);
  EXPECT_LT(WallClock::now() - start, 50ms);
}

TEST_F(SweepPacerTest, AKeyEndsTheWaitAtOnce) {
  SweepPacer pacer(frontEnd, keys, clock, std::nullopt);
  Poll(pacer, 0ms);
  frontEnd.keyAtWait = 2;
  const auto waited = Poll(pacer, 10s);
  EXPECT_LT(waited, 1s);
  EXPECT_EQ(frontEnd.waits.size(), 2u);
  EXPECT_FALSE(keys.Empty()) << "the key stays for the poll";
}

TEST_F(SweepPacerTest, AtARateOfItsOwnTheSweepsTimeDoesNotCount) {
  SweepPacer pacer(frontEnd, keys, clock, 20.0);
  Poll(pacer, 0ms);
  const auto waited = Poll(pacer, 10s);
  EXPECT_GE(waited, 50ms);
  EXPECT_LT(waited, 1s);
}

}  // namespace
}  // namespace dsa98
