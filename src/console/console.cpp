// The console's keyboard side, its showing to the front end, and its lifecycle.
#include "console/console.h"

#include <chrono>

#include "console/clock.h"
#include "console/keyboard.h"

namespace dsa98 {

namespace {

constexpr int64_t kPresentIntervalNs = std::chrono::nanoseconds(kFrameInterval).count();

// The codes the PC-98 keyboard delivers for the editing keys.
Text KeyCode(const Key& key) {
  switch (key.kind) {
    case Key::Kind::Character: return key.bytes;
    case Key::Kind::Enter: return "\x0D";
    case Key::Kind::Backspace: return "\x08";
    case Key::Kind::Delete: return "\x7F";
    case Key::Kind::Left: return "\x1D";
    case Key::Kind::Right: return "\x1C";
  }
  return {};
}

}  // namespace

Console::Console(KeyBuffer& keys, Operator& frontEnd, Clock& clock)
    : keys_(keys), stop_(keys.stop()), frontEnd_(frontEnd), clock_(clock), realClock_(clock.IsReal()) {}

Text Console::ReadKeyNoWait() {
  CheckBreak();
  std::optional<Key> key = keys_.Pop();
  return key ? KeyCode(*key) : Text{};
}

void Console::OperatorTurn(Turn turn) {
  frontEnd_.BeginTurn(turn);
  Present();
}

// The wait loops around this call look at the break themselves: the end-of-run key wait takes a
// break as its key.
void Console::AwaitKeys(Turn turn) {
  Present();
  frontEnd_.AwaitKeys(turn);
  if (realClock_) keys_.WaitForKey(kKeyWaitSlice);
}

void Console::Present() {
  if (realClock_) lastPresentNs_ = clock_.Nanoseconds();
  changed_ = false;
  frontEnd_.Present(screen_);
}

bool Console::PresentDue() { return clock_.Nanoseconds() - lastPresentNs_ >= kPresentIntervalNs; }

// At the start of an operation that changes the screen: what was there before it is shown when
// it is due, and the operation leaves a change to be shown.
void Console::PresentIfDue() {
  if (!realClock_) return;
  if (PresentDue()) Present();
  changed_ = true;
}

void Console::ShowChangesNow() {
  if (PresentDue()) Present();
}

void Console::EndProgram(int status) { throw ProgramEndSignal{status}; }

void Console::Reset() {
  screen_.cells.fill(TextCell{});
  screen_.pixels.fill(0);
  screen_.cursorRow = 1;
  screen_.cursorColumn = 1;
  screen_.foreground = 7;
  screen_.clipRect = ClipRect{};
  screen_.clipActive = false;
  breakShown_ = false;
}

}  // namespace dsa98
