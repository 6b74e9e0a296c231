/*
 * Checks the text that ShowStatusPanel writes from the sweep settings, and what it clears
 * beforehand in each drawing mode. The fixture brings the screen to the state of a running
 * program; a test then changes a few settings, shows the panel and reads the cells back by rows
 * and columns counted from 1. Tests that show the panel twice on one screen tell the modes apart:
 * batch starts from blank rows and a cleared plot, sequential writes over what is there.
 */
#include "display/status_panel.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "runtime/number_text_memo.h"
#include "runtime/text.h"
#include "display/graticule.h"
#include "support/case_names.h"
#include "model/analyzer_state.h"
#include "support/console_rig.h"
#include "runtime/sjis_literal.h"

namespace dsa98 {
namespace {

using testing::ConsoleRig;

// RowText gives the full width of the screen, so the expected text is filled up to it. A Shift-JIS
// character of two cells is also two bytes, which is why a byte count serves as a column count.
std::string Padded(std::string row) {
  row.resize(kTextColumns, ' ');
  return row;
}

// The cells from column `column` on, `count` of them.
std::string Cells(const Screen& screen, int row, int column, int count) {
  // Columns count from 1 and substr from 0, hence the minus one.
  return screen.RowText(row).substr(column - 1, count);
}

class StatusPanel : public ::testing::Test {
 protected:
  // The state of a running program: graticule drawn, clip on the plot box.
  StatusPanel() {
    InitDisplayTables(a.plot, a.glyphRows);
    DrawGraticule(rig.console, a.plot, a.glyphRows);
    // This has to follow DrawGraticule, which resets the clip. With no clip the batch clear would
    // also wipe the level labels left of x = 80.
    rig.console.SetClip(80, 50, 580, 370);
    SweepSettings& s = a.sweep;
    s.sweepMode = SweepMode::Batch;
    s.stepMultiple = 4;
    s.stepMHz = 0.1f;
    s.stepCount = 500;
    s.spanMHz = 50;
    s.bias = 150;
    s.attUv = 10;
    s.attCs = 20;
    // Zstart is this word divided by 40: 59000 / 40 = 1475.
    s.pllStartWord = 59000;
    s.startMHz = 75;
    s.centerMHz = 100;
    s.stopMHz = 125;
  }
  const Screen& screen() { return rig.console.screen(); }
  ConsoleRig rig;
  AnalyzerState a;
  NumberTextMemo numbers;
};

TEST_F(StatusPanel, TheExampleCellForCell) {
  ShowStatusPanel(rig.console, numbers, a.sweep);
  const char* rule = "....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8";
  ASSERT_EQ(std::string(rule).size(), 80u);
  EXPECT_EQ(screen().RowText(1), Padded("              Digital   Spectrum  Analyzer   for NEC PC-9800 Series"));
  EXPECT_EQ(screen().RowText(2), Padded("              Nstep= 4      Zstep= 0.1000 Times= 500    Zspan= 50"));
  // The marks are two fifths and one fifth of the span on either side of the centre: a span of 50
  // gives 20 and 10.
  EXPECT_EQ(screen().RowText(3), Padded("              Bias = 150    ATTuv= 10     ATTcs= 20     Zstart= 1475"));
  EXPECT_EQ(screen().RowText(24),
            Padded("             (- 20)      (- 10)        ( 0 )       (+ 10)      (+ 20)"));
  EXPECT_EQ(screen().RowText(25),
            Padded("         75                             100                            125"));
}

TEST_F(StatusPanel, KeyLegendAndModeTag) {
  ShowStatusPanel(rig.console, numbers, a.sweep);
  // The legend starts in column 74. Whole rows are compared, so the 73 columns before it must be
  // blank as well.
  const std::string strip = std::string(73, ' ');
  const std::pair<int, Text> legend[] = {
      {4, "8 Span+"}, {5, "2 Span-"},  {6, "6 Fcnt+"},      {7, "4 Fcnt-"},      {8, "1 Fix"},
      {9, "+ ATT +"}, {10, "- ATT -"}, {11, "U Bias+"},     {12, "D Bias-"},     {13, ""},
      {14, "< 一括"_sj}, {15, "> 順次"_sj}, {16, ""},     {17, "P Pause"},     {18, "0 Key"},
      {19, "9 Reset"}, {20, ""},       {21, "7 End"},       {22, ""},            {23, "[一括]"_sj},
  };
  for (const auto& [row, text] : legend) EXPECT_EQ(screen().RowText(row), Padded(strip + text)) << row;
  // The tag's first character takes two cells.
  EXPECT_EQ(screen().Cell(23, 75).part, CellPart::Lead);
  EXPECT_EQ(screen().Cell(23, 76).part, CellPart::Trail);
  // The tag covers columns 74 to 79, so the cursor right behind it shows that the tag was printed
  // last.
  EXPECT_EQ(screen().cursorRow, 23);
  EXPECT_EQ(screen().cursorColumn, 80);
}

TEST_F(StatusPanel, SequentialTag) {
  a.sweep.sweepMode = SweepMode::Sequential;
  ShowStatusPanel(rig.console, numbers, a.sweep);
  EXPECT_EQ(Cells(screen(), 23, 74, 6), "[順次]"_sj);
}

struct ZstepCase {
  float stepMHz;
  const char* shown;  // columns 29-42 of row 2
};

class ZstepPattern : public StatusPanel, public ::testing::WithParamInterface<ZstepCase> {};

// Up to and including 10 the step has four decimals, above it two. Both patterns are seven
// characters wide, so "Times=" stays in column 43 whatever the step.
TEST_P(ZstepPattern, PatternChosenAtTen) {
  a.sweep.stepMHz = GetParam().stepMHz;
  ShowStatusPanel(rig.console, numbers, a.sweep);
  EXPECT_EQ(Cells(screen(), 2, 29, 14), GetParam().shown);
  EXPECT_EQ(Cells(screen(), 2, 43, 6), "Times=");
}

INSTANTIATE_TEST_SUITE_P(Steps, ZstepPattern,
                         ::testing::Values(ZstepCase{0.025f, "Zstep= 0.0250 "}, ZstepCase{10.0f, "Zstep=10.0000 "},
                                           ZstepCase{10.5f, "Zstep=  10.50 "}, ZstepCase{100.0f, "Zstep= 100.00 "}),
                         [](const auto& info) { return "Step" + testing::NumberName(info.param.stepMHz); });

// h is half the length of the text with its leading blank, rounded down, and the text starts at
// offset 6 - h of its 11 columns. " 75" starts at offset 5, " 100" at 4 and " 999.5" at 3.
TEST_F(StatusPanel, FrequencyLabelsAreCentered) {
  a.sweep.startMHz = 75;     // " 75": h = 1
  a.sweep.centerMHz = 100;   // " 100": h = 2
  a.sweep.stopMHz = 999.5f;  // " 999.5": h = 3
  ShowStatusPanel(rig.console, numbers, a.sweep);
  EXPECT_EQ(Cells(screen(), 25, 4, 11), "      75   ");
  EXPECT_EQ(Cells(screen(), 25, 36, 11), "     100   ");
  EXPECT_EQ(Cells(screen(), 25, 67, 11), "    999.5  ");
}

TEST_F(StatusPanel, LongLabelsAreNotCut) {
  a.sweep.startMHz = 1234.5f;  // " 1234.5": h = 3
  a.sweep.spanMHz = 1000;
  ShowStatusPanel(rig.console, numbers, a.sweep);
  EXPECT_EQ(Cells(screen(), 25, 4, 11), "    1234.5 ");
  EXPECT_EQ(Cells(screen(), 24, 14, 7), "(- 400)");
  EXPECT_EQ(Cells(screen(), 24, 64, 7), "(+ 400)");
}

// A shorter text only covers its own cells. "Zspan= 50 " is ten characters over the eleven of
// "Zspan= 1000", so the last 0 remains; in the same way "(- 20)" leaves the closing bracket of "(-
// 400)".
TEST_F(StatusPanel, SequentialModeLeavesTheTailsOfLongerTexts) {
  a.sweep.spanMHz = 1000;
  a.sweep.pllStartWord = 59000;
  a.sweep.stopMHz = 999.5f;
  ShowStatusPanel(rig.console, numbers, a.sweep);
  a.sweep.sweepMode = SweepMode::Sequential;
  a.sweep.spanMHz = 50;
  a.sweep.pllStartWord = 400;  // Zstart= 10
  a.sweep.stopMHz = 125;
  ShowStatusPanel(rig.console, numbers, a.sweep);
  EXPECT_EQ(Cells(screen(), 2, 57, 12), "Zspan= 50 0 ");
  EXPECT_EQ(Cells(screen(), 3, 57, 14), "Zstart= 10 5  ");
  EXPECT_EQ(Cells(screen(), 24, 14, 7), "(- 20))");
  EXPECT_EQ(Cells(screen(), 24, 64, 7), "(+ 20))");
  // Row 25 gets its three blank stretches in every mode.
  EXPECT_EQ(Cells(screen(), 25, 67, 11), "     125   ");
}

TEST_F(StatusPanel, BatchModeStartsFromBlankRows) {
  a.sweep.spanMHz = 1000;
  ShowStatusPanel(rig.console, numbers, a.sweep);
  a.sweep.spanMHz = 50;
  ShowStatusPanel(rig.console, numbers, a.sweep);
  // The 24 cells reach from column 57 to the end of the row, so a leftover anywhere behind the new
  // value would show.
  EXPECT_EQ(Cells(screen(), 2, 57, 24), Padded("Zspan= 50").substr(0, 24));
  EXPECT_EQ(Cells(screen(), 24, 14, 7), "(- 20) ");
}

TEST_F(StatusPanel, BatchClearWipesThePlotButNotTheLabels) {
  rig.console.DrawLine(300, 100, 300, 367, -1, LineKind::Segment);
  ShowStatusPanel(rig.console, numbers, a.sweep);
  for (int y = 50; y <= 370; ++y)
    for (int x = 80; x <= 580; ++x) ASSERT_EQ(screen().Pixel(x, y), 0) << x << ", " << y;
  // Column 69 lies outside the clip, so the labels keep their colour 7 through the clear.
  EXPECT_EQ(screen().Pixel(69, 56 - 10), 7);  // top of the "0" label
  EXPECT_EQ(screen().Pixel(69, 376), 7);      // bottom row of the "-80" label
}

TEST_F(StatusPanel, SequentialModeLeavesThePlotAlone) {
  a.sweep.sweepMode = SweepMode::Sequential;
  rig.console.DrawLine(300, 100, 300, 367, -1, LineKind::Segment);
  // This must be a copy: screen() returns a reference, which would follow the changes and make the
  // comparison below true in any case.
  const Screen before = screen();
  ShowStatusPanel(rig.console, numbers, a.sweep);
  // Comparing inside EXPECT_TRUE keeps a failure from printing the whole pixel plane.
  EXPECT_TRUE(screen().pixels == before.pixels);
  EXPECT_EQ(screen().RowText(1), Padded("              Digital   Spectrum  Analyzer   for NEC PC-9800 Series"));
}

}  // namespace
}  // namespace dsa98
