// The sweeps of the simulated unit at the pace of an instrument. On the virtual clock a sweep
// takes only the computer's time, thousands a second: a live front end would show a waterfall
// that stands still, holds and averages full at once, and a core kept busy. Between the front end
// and the console, the pacer lets each key poll's screen be shown and then waits until the wall
// clock has caught up with what the sweep took on the analyzer's clock (what the real unit takes)
// or, at a rate of its own, with 1/N seconds since the poll before. It waits by sleeping in the
// front end's own key waits, and a key (or the break) ends the wait at once, so the key is read at
// the poll it belongs to. The analyzer's thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "console/clock.h"
#include "console/keyboard.h"
#include "console/operator.h"

namespace dsa98 {

class SweepPacer : public Operator {
 public:
  // sweepsPerSecond: none paces at the analyzer's clock.
  SweepPacer(Operator& frontEnd, KeyBuffer& keys, Clock& clock, std::optional<double> sweepsPerSecond);

  void BeginTurn(Turn turn) override;
  void AwaitKeys(Turn turn) override { frontEnd_.AwaitKeys(turn); }
  // The key poll's screen is shown first, then the pace is waited.
  void Present(const Screen& screen) override;
  void EntryCut() override { frontEnd_.EntryCut(); }

 private:
  using WallClock = std::chrono::steady_clock;
  void Pace();

  Operator& frontEnd_;
  KeyBuffer& keys_;
  Clock& clock_;
  const std::optional<double> sweepsPerSecond_;
  bool pollShown_ = true;  // the key poll's screen has been shown (and paced)
  std::optional<WallClock::time_point> lastPollWall_;
  int64_t lastPollNs_ = 0;  // on the analyzer's clock
};

}  // namespace dsa98
