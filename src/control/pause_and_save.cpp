// The two ways out of the sweep loop: the pause, and saving the trace to TEST.PRN before the end.
#include "control/pause_and_save.h"

#include "console/console.h"
#include "runtime/conversions.h"
#include "runtime/files.h"
#include "runtime/program_end.h"
#include "model/analyzer_state.h"
#include "model/analyzer_texts.h"
#include "model/trace.h"
#include "display/status_panel.h"

namespace dsa98 {

namespace {

constexpr int16_t kTraceChannel = 1;

void DrainKeys(Console& console) {
  while (!console.ReadKeyNoWait().empty()) console.CheckBreak();
}

// Polls until R or ? comes; every other key is ignored. While no key is waiting the front end
// may wait for one (a window blocks briefly, a key script plays its next line).
Text AwaitPauseAnswer(Console& console) {
  Text pauseKey;
  while (pauseKey != "R" && pauseKey != "?") {
    console.CheckBreak();
    pauseKey = UpperCase(console.ReadKeyNoWait());
    if (pauseKey.empty()) console.AwaitKeys(Turn::Pause);
  }
  return pauseKey;
}

// The title row of the status panel, where the prompt stood.
void RestoreTitleRow(Console& console) {
  console.MoveCursor(1, 1);
  console.WriteBlanks(14);
  console.WriteText("", TextEnd::Stay);
  console.WriteText(kAnalyzerTitle, TextEnd::LineEnd);
}

}  // namespace

void PauseSweep(Console& console, Files& files, const AnalyzerState& a) {
  console.MoveCursor(1, 1);
  console.WriteText(kPausePrompt, TextEnd::Stay);
  console.WriteText(Blanks(60), TextEnd::Stay);
  DrainKeys(console);
  if (AwaitPauseAnswer(console) == "?") SaveTraceAndEnd(console, files, a);
  RestoreTitleRow(console);
}

void SaveTrace(Console& console, Files& files, const AnalyzerState& a) {
  files.OpenForOutput(kTraceFileName, kTraceChannel);
  files.WriteText(kTraceChannel, SingleToText(a.sweep.centerMHz));
  files.WriteText(kTraceChannel, SingleToText(a.sweep.spanMHz));
  files.WriteText(kTraceChannel, IntToText(a.sweep.bias));
  files.WriteText(kTraceChannel, "");
  console.WriteText("", TextEnd::LineEnd);
  for (int16_t i = 1; i <= kLastColumn; ++i) {
    console.CheckBreak();
    const Text value = IntToText(a.trace[i]);
    files.WriteText(kTraceChannel, value);
    console.WriteText(RightText(Concat("    ", value), 4), TextEnd::Stay);
  }
  files.CloseAllFiles();
}

void SaveTraceAndEnd(Console& console, Files& files, const AnalyzerState& a) {
  SaveTrace(console, files, a);
  console.ResetClip();
  console.ClearScreen();
  console.EndProgram(kExitNormal);
}

}  // namespace dsa98
