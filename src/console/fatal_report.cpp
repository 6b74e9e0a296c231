// The fatal error report, the break ending and their common key wait.
#include "console/clock.h"
#include "console/console.h"
#include "console/console_texts.h"
#include "console/keyboard.h"

namespace dsa98 {

namespace {

constexpr double kPauseSeconds = 0.5;

}  // namespace

void Console::ShowFatalReport(FatalCode code, uint32_t place) {
  LineEnd();
  WriteText(FatalMessage(code), TextEnd::Stay);
  LineEnd();
  WriteText("line=[No line number]  module=KESTR98E at address " + FatalPlaceText(place), TextEnd::Stay);
  LineEnd();
  EndOfRunKeyWait();
}

void Console::ShowBreakEnding() {
  keys_.Clear();
  if (!breakShown_) WriteText(kBreakMark, TextEnd::Stay);
  breakShown_ = false;
  EndOfRunKeyWait();
}

// Keys typed before and during the pause are dropped, a break among them too; a Ctrl+C after it
// counts as the key. A run that a signal ends does not wait.
void Console::EndOfRunKeyWait() {
  if (keys_.TerminationSignal() != 0) return;
  LineEnd();
  WriteText(PressAnyKeyText(), TextEnd::Stay);
  Present();
  clock_.Wait(kPauseSeconds);
  keys_.Clear();
  keys_.ClearBreak();
  AwaitOneKey();
  LineEnd();
}

void Console::AwaitOneKey() {
  while (keys_.Empty() && !stop_.Requested()) AwaitKeys(Turn::KeyWait);
  keys_.Pop();
  keys_.ClearBreak();
}

}  // namespace dsa98
