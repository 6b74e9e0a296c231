/*
 * Writes the text that surrounds the plot, placing most of it by absolute row and column.
 * ShowStatusPanel runs the parts in a fixed order, and the order matters at the top: the title and
 * the two settings rows chain through the cursor, each starting on the row where the line end of
 * the one before left it. The frequency scale, the legend and the mode tag set their own
 * positions. Nothing is kept here between calls; the number texts live in the caller's memo.
 */
#include "display/status_panel.h"

#include "runtime/checked_arith.h"
#include "console/console.h"
#include "runtime/conversions.h"
#include "runtime/number_text_memo.h"
#include "model/sweep_settings.h"
#include "runtime/sjis_literal.h"

namespace dsa98 {

namespace {

// Shared by the legend and the mode tag. A seven-character entry such as "8 Span+" fills columns
// 74 to 80.
constexpr int16_t kLegendColumn = 74;

// WriteNumber of a single and WriteFormattedLine, with the number texts from the panel's memo:
// the same writes, without the decimal expansion of a value shown before.
void WriteSingle(Console& console, NumberTextMemo& numbers, float value, TextEnd ending) {
  console.WriteText(numbers.Single(value) + " ", ending);
}

void WriteFieldLine(Console& console, NumberTextMemo& numbers, const Text& pattern, float value) {
  console.WriteText(numbers.Field(pattern, value), TextEnd::LineEnd);
}

// The blanks overwrite columns 1 to 14, so the title begins in column 15. Its line end puts the
// cursor on row 2, where ShowFirstSettingsRow starts writing without a move of its own.
void ShowTitle(Console& console) {
  console.MoveCursor(1, 1);
  console.WriteBlanks(14);
  console.WriteText(kAnalyzerTitle, TextEnd::LineEnd);
}

void ShowFirstSettingsRow(Console& console, NumberTextMemo& numbers, const SweepSettings& s) {
  console.WriteText("", TextEnd::NextZone);
  console.WriteText("Nstep=", TextEnd::Stay);
  console.WriteNumber(s.stepMultiple, TextEnd::NextZone);
  // Both patterns are seven places wide, so the field keeps its width: a step of 12.5 takes the
  // one with four integer places, a step of exactly 10 still the one with four decimals.
  if (s.stepMHz > 10.0f)
    WriteFieldLine(console, numbers, "Zstep=####.## ", s.stepMHz);
  else
    WriteFieldLine(console, numbers, "Zstep=##.#### ", s.stepMHz);
  // The step field ended its line, so the cursor has to go back up to row 2 for the second half of
  // the row.
  console.MoveCursor(2, 43);
  console.WriteText("Times=", TextEnd::Stay);
  console.WriteNumber(s.stepCount, TextEnd::NextZone);
  console.WriteText("Zspan=", TextEnd::Stay);
  WriteSingle(console, numbers, s.spanMHz, TextEnd::LineEnd);
}

// Has no cursor move: it relies on the line end after Zspan having left the cursor at the start of
// row 3.
void ShowSecondSettingsRow(Console& console, NumberTextMemo& numbers, const SweepSettings& s) {
  console.WriteText("", TextEnd::NextZone);
  console.WriteText("Bias =", TextEnd::Stay);
  console.WriteNumber(s.bias, TextEnd::NextZone);
  console.WriteText("ATTuv=", TextEnd::Stay);
  console.WriteNumber(s.attUv, TextEnd::NextZone);
  console.WriteText("ATTcs=", TextEnd::Stay);
  console.WriteNumber(s.attCs, TextEnd::NextZone);
  console.WriteText("Zstart=", TextEnd::Stay);
  // The start word counts grid steps, so the frequency shown is the word times the grid in MHz.
  const float z = CheckSingle(s.pllStartWord * kGridMHz);
  WriteSingle(console, numbers, z, TextEnd::LineEnd);
}

// A frequency of row 25, centred on the column c.
void ShowCenteredLabel(Console& console, NumberTextMemo& numbers, float frequency, int16_t c) {
  float shown = CheckSingle(frequency * 100.0f);
  shown = shown / 100.0f;
  const Text t = numbers.Single(shown);
  // Half the length is taken off the column: a five-character text centred on 42 starts at column
  // 40 and ends at 44.
  const int16_t h = Quot16(TextLength(t), 2);
  console.MoveCursor(25, Sub16(c, h));
  console.WriteText(t, TextEnd::Stay);
}

// An offset label of row 24: "(-" or "(+", percent of the span, ")".
void ShowOffsetLabel(Console& console, NumberTextMemo& numbers, const Text& opening, float spanMHz, float percent,
                     int16_t column) {
  // The percentage is multiplied in first and divided out after: a span of 50 at 20 percent gives
  // 1000, then 10. The sign shown comes from the opening text, as the offset itself is positive.
  float offset = CheckSingle(spanMHz * percent);
  offset = offset / 100.0f;
  console.MoveCursor(24, column);
  console.WriteText(opening, TextEnd::Stay);
  console.WriteText(numbers.Single(offset), TextEnd::Stay);
  console.WriteText(")", TextEnd::Stay);
}

// Wipes the place of a label before a new one is written, since a shorter number would leave the
// ends of a longer one standing when the screen was not cleared.
void BlankRow25(Console& console, int16_t column) {
  console.MoveCursor(25, column);
  console.WriteText(Blanks(11), TextEnd::Stay);
}

// Each blanked stretch goes before its label and surrounds the label's centre: columns 4 to 14 for
// 10, 36 to 46 for 42, 67 to 77 for 73.
void ShowFrequencyScale(Console& console, NumberTextMemo& numbers, const SweepSettings& s) {
  BlankRow25(console, 4);
  ShowCenteredLabel(console, numbers, s.startMHz, 10);
  ShowOffsetLabel(console, numbers, "(-", s.spanMHz, 40.0f, 14);
  ShowOffsetLabel(console, numbers, "(-", s.spanMHz, 20.0f, 26);
  console.MoveCursor(24, 40);
  console.WriteText("( 0 )", TextEnd::Stay);
  BlankRow25(console, 36);
  ShowCenteredLabel(console, numbers, s.centerMHz, 42);
  ShowOffsetLabel(console, numbers, "(+", s.spanMHz, 20.0f, 52);
  ShowOffsetLabel(console, numbers, "(+", s.spanMHz, 40.0f, 64);
  BlankRow25(console, 67);
  ShowCenteredLabel(console, numbers, s.stopMHz, 73);
}

void ShowKeyLegend(Console& console) {
  struct Entry {
    int16_t row;
    Text text;
  };
  // The skipped rows 13, 16 and 20 set the groups of keys apart; row 23 is left for the mode tag.
  const Entry legend[] = {
      {4, "8 Span+"}, {5, "2 Span-"},      {6, "6 Fcnt+"},      {7, "4 Fcnt-"}, {8, "1 Fix"},
      {9, "+ ATT +"}, {10, "- ATT -"},     {11, "U Bias+"},     {12, "D Bias-"}, {14, "< 一括"_sj},
      {15, "> 順次"_sj}, {17, "P Pause"}, {18, "0 Key"},       {19, "9 Reset"}, {21, "7 End"},
  };
  for (const Entry& entry : legend) {
    console.MoveCursor(entry.row, kLegendColumn);
    console.WriteText(entry.text, TextEnd::LineEnd);
  }
}

void ShowModeTag(Console& console, SweepMode sweepMode) {
  // Stays empty for a mode that is neither of the two, and then no tag text appears.
  Text modeTag;
  if (sweepMode == SweepMode::Batch) modeTag = "[一括]"_sj;
  if (sweepMode == SweepMode::Sequential) modeTag = "[順次]"_sj;
  console.MoveCursor(23, kLegendColumn);
  console.WriteText(modeTag, TextEnd::Stay);
}

}  // namespace

void ShowStatusPanel(Console& console, NumberTextMemo& numbers, const SweepSettings& s) {
  // In sequential mode the new panel is written over the old one, which is why the frequency
  // labels are blanked one by one. Clearing must come first, or it would take the new text with
  // it.
  if (s.sweepMode != SweepMode::Sequential) console.ClearScreen();
  ShowTitle(console);
  ShowFirstSettingsRow(console, numbers, s);
  ShowSecondSettingsRow(console, numbers, s);
  ShowFrequencyScale(console, numbers, s);
  ShowKeyLegend(console);
  ShowModeTag(console, s.sweepMode);
}

}  // namespace dsa98
