// A console on the test doubles, with helpers that read its rows.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "runtime/program_end.h"
#include "support/console_fakes.h"

namespace dsa98::testing {

// An operator that plays one step per wait for keys: keys typed, or Ctrl+C.
class ScriptedOperator : public Operator {
 public:
  using Step = std::function<void(KeyBuffer&)>;
  explicit ScriptedOperator(KeyBuffer& keys) : keys_(keys) {}
  void BeginTurn(Turn) override {}
  void AwaitKeys(Turn turn) override {
    waits.push_back(turn);
    if (steps.empty()) throw ScriptExhausted{"no step left"};
    Step step = std::move(steps.front());
    steps.pop_front();
    step(keys_);
  }
  void Present(const Screen&) override { ++presents; }

  static Step Types(std::vector<Key> typed) {
    return [typed](KeyBuffer& keys) {
      for (const Key& key : typed) keys.Push(key);
    };
  }
  static Step Breaks() {
    return [](KeyBuffer& keys) { keys.RequestBreak(); };
  }

  std::deque<Step> steps;
  std::vector<Turn> waits;
  int presents = 0;

 private:
  KeyBuffer& keys_;
};

class ConsoleTest : public ::testing::Test {
 protected:
  KeyBuffer keys;
  QuietOperator frontEnd{keys};
  InstantClock clock;
  Console console{keys, frontEnd, clock};

  const Screen& screen() const { return console.screen(); }
  // The row's bytes without the blanks at its end.
  std::string Row(int row) const {
    std::string text = screen().RowText(row);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  std::pair<int, int> Cursor() const { return {screen().cursorRow, screen().cursorColumn}; }
  // Writes "1".."n" with line ends, one per row from the top.
  void FillRows(int n) {
    for (int row = 1; row <= n; ++row) console.WriteText(std::to_string(row), TextEnd::LineEnd);
  }
  static Key Char(char c) { return Key::Character(std::string(1, c)); }
  static std::vector<Key> Typed(const std::string& text, bool enter = true) {
    std::vector<Key> line;
    for (char c : text) line.push_back(Char(c));
    if (enter) line.push_back(Key::Editing(Key::Kind::Enter));
    return line;
  }
};

}  // namespace dsa98::testing
