// Test doubles for the program's outside world: a port that records, an operator that never
// types, a clock that takes no time, a folder of the test's own.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/operator.h"
#include "link/link.h"
#include "link/ports.h"
#include "runtime/files.h"

namespace dsa98::testing {

// Records every access; answers reads from a queue of status bytes (then from `idleStatus`).
class RecordingPorts : public Ports {
 public:
  struct Access {
    bool write;
    uint16_t port;
    uint8_t value;
    friend bool operator==(const Access&, const Access&) = default;
  };
  void WritePort(uint16_t port, uint8_t value) override { accesses.push_back({true, port, value}); }
  uint8_t ReadPort(uint16_t port) override {
    uint8_t value = idleStatus;
    if (!statusBytes.empty()) {
      value = statusBytes.front();
      statusBytes.pop_front();
    }
    accesses.push_back({false, port, value});
    return value;
  }
  // The values written to the data port, in order.
  std::vector<uint8_t> Writes() const {
    std::vector<uint8_t> values;
    for (const Access& a : accesses)
      if (a.write) values.push_back(a.value);
    return values;
  }
  std::vector<Access> accesses;
  std::deque<uint8_t> statusBytes;
  uint8_t idleStatus = 0;
};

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

// A folder of its own under the system's temporary folder, removed at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace dsa98::testing
