// The outside world of the console: an operator that never types unless told, a clock that takes
// no time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "console/clock.h"
#include "console/keyboard.h"
#include "console/operator.h"

namespace dsa98::testing {

// An operator whose turns and waits can be scripted by the test; by default no key ever comes.
class QuietOperator : public Operator {
 public:
  explicit QuietOperator(KeyBuffer& keys) : keys_(keys) {}
  void BeginTurn(Turn turn) override {
    turns.push_back(turn);
    if (onTurn) onTurn(turn, keys_);
  }
  void AwaitKeys(Turn turn) override {
    if (lines.empty()) throw ScriptExhausted{"no key to come"};
    for (const Key& key : lines.front()) keys_.Push(key);
    lines.pop_front();
    (void)turn;
  }
  void Present(const Screen&) override { ++presents; }

  std::vector<Turn> turns;
  std::deque<std::vector<Key>> lines;  // what AwaitKeys types, one entry per wait
  std::function<void(Turn, KeyBuffer&)> onTurn;
  int presents = 0;

 private:
  KeyBuffer& keys_;
};

// Passes take no time; SecondsSinceMidnight returns what the test sets, or advances per pass.
class InstantClock : public Clock {
 public:
  float SecondsSinceMidnight() override { return static_cast<float>(seconds); }
  void BeginPasses() override {}
  void Pass() override {
    ++passes;
    seconds += secondsPerPass;
  }
  int64_t Nanoseconds() override { return static_cast<int64_t>(passes) * 25000; }
  bool IsReal() const override { return false; }

  double seconds = 43200.0;
  double secondsPerPass = 0.0;
  int64_t passes = 0;
};

// The same, but it says it is real: for what a console or a front end does only on the real clock.
class RealInstantClock : public InstantClock {
 public:
  bool IsReal() const override { return true; }
};

}  // namespace dsa98::testing
