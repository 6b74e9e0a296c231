// The person at the keyboard, as the front end sees them.
//
// The console tells the front end when the operator has a turn and when the program waits for a
// key; a window or a terminal just lets keys arrive, the headless front end plays the next line of
// its key script. The front end may also show the screen at these moments, which are the moments
// when the screen is consistent.
#pragma once

#include <chrono>
#include <string>

#include "runtime/host_error.h"

namespace dsa98 {

struct Screen;

// How often the screen is shown to a live front end during a long run of drawing: at most once a
// frame interval, about 60 times a second.
inline constexpr std::chrono::milliseconds kFrameInterval{16};
// How long one wait for the operator's key blocks before the screen is shown again.
inline constexpr std::chrono::milliseconds kKeyWaitSlice{20};

enum class Turn {
  Prompt,   // a number entry waits for its line
  KeyPoll,  // the key poll after a sweep looks at the keys typed during the sweep
  Pause,    // the pause waits for R or ?
  KeyWait,  // the end-of-run report waits for any key
};

// A wait with no key to come (the key script is used up).
struct ScriptExhausted : HostError {
  explicit ScriptExhausted(const std::string& message) : HostError(HostErrorKind::ScriptExhausted, message) {}
};

class Operator {
 public:
  virtual ~Operator() = default;
  // The turn starts: the operator's keys for it may be put into the buffer now.
  virtual void BeginTurn(Turn turn) = 0;
  // The program waits for a key and none is waiting. Returns when one may be; throws
  // ScriptExhausted when none will come.
  virtual void AwaitKeys(Turn turn) = 0;
  // The screen is consistent now.
  virtual void Present(const Screen& screen) = 0;
  // A key of a number entry was not taken: the line already holds the 255 bytes it can. A person
  // at the keyboard sees it; a key script is told.
  virtual void EntryCut() {}
};

}  // namespace dsa98
