// What the remote seat needs of the program, and what it hands back: the seam between the web
// server and the run it shows. The app implements it over the screen's handover, the host layer
// and the operator's input; the tests implement it with a double.
//
// Every call comes from a thread of the server, never from the analyzer's; none may wait for the
// analyzer. What it returns is a copy or an immutable shared value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "console/keyboard.h"
#include "console/screen.h"
#include "host/host_keys.h"
#include "host/host_view.h"
#include "host/host_sweep.h"

namespace dsa98 {

// Ctrl+C, or the page's Break button.
struct SeatBreak {
  friend bool operator==(const SeatBreak&, const SeatBreak&) = default;
};
// A click on the picture, in its pixels (x 0..639, y from the top of the screen).
struct SeatPoint {
  int x = 0, y = 0;
  friend bool operator==(const SeatPoint&, const SeatPoint&) = default;
};
// What the keyboard holder does: a key for the analyzer, a host key, a click, the break.
using SeatInput = std::variant<Key, HostCommand, SeatPoint, SeatBreak>;

struct SeatScreen {
  std::shared_ptr<const Screen> screen;  // null before the first
  bool promptWaiting = false;            // a number prompt waits in it: its cursor is shown
};

// A drawn sweep as the analyzer left it, and its number (1 for the first).
struct SeatSweep {
  SweepRecord record;
  int64_t number = 0;
};

class SeatProgram {
 public:
  virtual ~SeatProgram() = default;

  virtual SeatScreen NewestScreen() const = 0;
  // The host layer's view; null in a run without the layer.
  virtual std::shared_ptr<const HostView> NewestView() const = 0;
  // Grows whenever NewestScreen or NewestView would give something new.
  virtual uint64_t Version() const = 0;
  // The last drawn sweep; null before the first.
  virtual std::shared_ptr<const SeatSweep> LastSweep() const = 0;
  // The CSV of the last sweep, as --csv writes it; empty before the first.
  virtual std::string SweepCsv() const = 0;

  // The keyboard holder's input, in the order it came.
  virtual void Hand(const SeatInput& input) = 0;
  // Lines in the key script's syntax, each an operator's turn as in a key script. Returns an
  // empty text when they are taken, else what is wrong with them (nothing of them is taken).
  virtual std::string TypeKeys(std::string_view keyScript) = 0;
};

}  // namespace dsa98
