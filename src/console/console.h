// The console model: every effect of the screen, keyboard and program-end operations, once, for
// every front end. Front ends only present the Screen and feed the KeyBuffer.
#pragma once

#include <cstdint>
#include <span>

#include "console/operator.h"
#include "console/screen.h"
#include "runtime/program_end.h"
#include "runtime/stop_flag.h"
#include "runtime/text.h"

namespace dsa98 {

class Clock;
class KeyBuffer;
class LineEditor;

enum class TextEnd { Stay, NextZone, LineEnd };
enum class LineKind { Segment, Box, FilledBox };

class Console {
 public:
  Console(KeyBuffer& keys, Operator& frontEnd, Clock& clock);

  // Screen set-up and clearing.
  void SetForeground(int16_t colour);
  void ResetClip();
  void SetClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void ClearScreen();

  // Text output.
  void MoveCursor(int16_t row, int16_t column);
  void WriteText(const Text& text, TextEnd ending);
  void WriteNumber(int16_t value, TextEnd ending);
  void WriteNumber(float value, TextEnd ending);
  void WriteBlanks(int16_t count);
  void WriteFormattedLine(const Text& pattern, float value);

  // Graphics; colour -1 is the foreground, any other colour is taken modulo 8 (a negative one
  // too: -3 is colour 5).
  void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, LineKind kind);
  void SetPixel(int16_t x, int16_t y, int16_t colour);
  // The segments from (firstX + k, fromY) to (firstX + k, toY[k]), all in one colour: the pixels
  // that a DrawLine of each would set, in one operation.
  void DrawVerticalSegments(int16_t firstX, int16_t fromY, std::span<const int16_t> toY, int16_t colour);

  // Keyboard.
  Text ReadKeyNoWait();
  float PromptNumber(const Text& prompt);
  // The same, where a value that `acceptable` refuses is rejected like a bad entry.
  float PromptNumber(const Text& prompt, bool (*acceptable)(float value));
  // The operator's turn starts (each key poll after a sweep); the screen is shown.
  void OperatorTurn(Turn turn);
  // Waits for the operator's keys when none is waiting (the pause's loop).
  void AwaitKeys(Turn turn);

  // Looked at before every step; throws BreakSignal once the run is to stop.
  void CheckBreak() const {
    if (stop_.Requested()) throw BreakSignal{};
  }
  // The run's stop flag, for the loops that look at it themselves.
  const StopFlag& stop() const { return stop_; }

  // Ending the program.
  [[noreturn]] void EndProgram(int status = kExitNormal);
  // Steps 1-6 of the fatal error report: the rows of the report and the key wait.
  void ShowFatalReport(FatalCode code, uint32_t place);
  // The break ending: waiting keys discarded, "*Break*" at the cursor, the key wait.
  void ShowBreakEnding();
  // Back to the start-up state (text and graphics cleared, cursor home, no clip).
  void Reset();

  // Shows the screen to the front end now.
  void Present();
  // Between two operations, when the program waits (the delays of a sweep): on the real clock,
  // what the screen gained since it was last shown is shown once 16 ms have passed, so the last
  // text before a long acquisition does not wait for the end of it.
  void ShowChangesIfDue() {
    if (realClock_ && changed_) ShowChangesNow();
  }
  // Whether ShowChangesIfDue has anything to do on this clock.
  bool ShowsChangesBetweenSteps() const { return realClock_; }

  const Screen& screen() const { return screen_; }

 private:
  friend class LineEditor;

  // Text placement (text_output.cpp).
  struct CellPlace {
    int16_t row, column;
  };
  void PutText(const Text& text);
  // One character of one or two bytes at the cursor; returns the cell where it landed.
  CellPlace PutCharacter(uint8_t lead, uint8_t trail, int width);
  void PutBlanks(int count);
  void LineEnd();
  void NextZone();
  void ScrollWindow();
  // Makes the cell free for a new character: the other half of a double-byte one is blanked.
  void FreeCell(int row, int column);

  // Graphics (graphics.cpp).
  uint8_t ColourNumber(int16_t colour) const;
  void PlotClipped(int32_t x, int32_t y, uint8_t colour);
  void HorizontalRun(int32_t y, int32_t x1, int32_t x2, uint8_t colour);
  void VerticalRun(int32_t x, int32_t y1, int32_t y2, uint8_t colour);
  void StraightLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);

  // The end-of-run key wait (fatal_report.cpp).
  void EndOfRunKeyWait();
  void AwaitOneKey();

  // On the real clock a long run of drawing is shown every 16 ms, between two operations.
  void PresentIfDue();
  bool PresentDue();

  Screen screen_;
  KeyBuffer& keys_;
  const StopFlag& stop_;
  Operator& frontEnd_;
  Clock& clock_;
  const bool realClock_;
  int64_t lastPresentNs_ = 0;
  bool changed_ = false;  // the screen changed since it was last shown
  void ShowChangesNow();
  // Scrolls of rows 1-24 so far: the line editor follows its line up the window with it.
  int64_t scrolls_ = 0;
  // The prompt wrote "*Break*" already; the break ending must not write it again.
  bool breakShown_ = false;
};

}  // namespace dsa98
