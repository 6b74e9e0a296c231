// Parameter entry: the calibrated delay count, then centre and span asked on the top rows.
#include "control/parameter_entry.h"

#include "console/console.h"
#include "model/analyzer_texts.h"
#include "model/planning.h"
#include "model/sweep_settings.h"
#include "runtime/conversions.h"

namespace dsa98 {

namespace {

constexpr int16_t kEntryRows = 6;

void BlankEntryRows(Console& console) {
  for (int16_t row = 1; row <= kEntryRows; ++row) {
    console.MoveCursor(row, 1);
    console.WriteText(Blanks(80), TextEnd::Stay);
  }
}

// A negative span has no sweep plan (its step count can be 0 or negative), so it is turned away
// the way the console turns away an entry that is not a number: an empty row, the request to
// enter again on its own row, and the same prompt.
bool SpanAcceptable(float span) { return !(span < 0.0f); }

// A centre beyond what the planning holds (the PLL word, or a column frequency beyond the int16
// range at the widest span: 32767, 1E+30, -33000) would end the run at its first sweep with the
// overflow error; it is turned away the same way.
bool CenterAcceptable(float center) { return CenterCanBeEntered(center); }

}  // namespace

void EnterParameters(Console& console, SweepSettings& s) {
  s.spanRequestMHz = 0.0f;
  BlankEntryRows(console);
  console.SetForeground(7);
  console.MoveCursor(1, 1);
  console.WriteText("Delay = ", TextEnd::Stay);
  console.WriteNumber(s.delayCount, TextEnd::LineEnd);
  s.centerMHz = console.PromptNumber(kCenterPrompt, CenterAcceptable);
  s.spanRequestMHz = console.PromptNumber(kSpanPrompt, SpanAcceptable);
  ChooseBand(s);
}

}  // namespace dsa98
