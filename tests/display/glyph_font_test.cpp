/*
 * Checks the glyph table against separately typed pictures, then checks the number labels drawn
 * from it pixel by pixel. The table tests fill a GlyphRows of their own, while the drawing tests
 * use the one in the analyzer state, which the fixture's constructor fills before a test body
 * runs. Expected labels are painted from the pictures and not from the program's table, so a fault
 * in the table cannot hide itself. The last tests cover a label's exact bounds, drawing over
 * existing pixels and the clip.
 */
#include "display/glyph_font.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/console.h"
#include "display/glyph_pictures.h"
#include "display/graticule.h"
#include "support/case_names.h"
#include "model/analyzer_state.h"
#include "support/console_rig.h"

namespace dsa98 {
namespace {

using testing::kGlyphPictures;
using testing::PaintLabel;
using testing::ConsoleRig;

// Brings a picture row into the table's notation: "#....##" becomes "1000011".
std::string RowFromPicture(const char* picture) {
  std::string row(picture);
  std::replace(row.begin(), row.end(), '#', '1');
  std::replace(row.begin(), row.end(), '.', '0');
  return row;
}

TEST(GlyphRows, EveryRowMatchesThePictures) {
  GlyphRows rows;
  FillGlyphRows(rows);
  for (int glyph = 0; glyph < 16; ++glyph)
    for (int row = 0; row < 12; ++row) {
      // This also guards the lookup below: there is no picture for glyph 15, and picture rows
      // count from 0 while table rows count from 1. The unused slots must hold empty strings.
      const bool filled = glyph >= 1 && glyph <= 14 && row >= 1;
      if (filled)
        EXPECT_EQ(rows[glyph][row], RowFromPicture(kGlyphPictures[glyph][row - 1])) << glyph << "/" << row;
      else
        EXPECT_EQ(rows[glyph][row], "") << glyph << "/" << row;
    }
}

TEST(GlyphRows, ShapesOfTheZeroThePointAndTheBlank) {
  GlyphRows rows;
  FillGlyphRows(rows);
  // The zero's slant: inside the outline, one pixel per row, moving left as it goes down.
  int previous = 7;
  // Rows 1 and 11 are the closed top and bottom of the outline, so only the rows between them are
  // examined. Dropping the first and last column leaves the slant, whose position runs 4, 4, 3, 3,
  // 2, 1, 1, 0, 0; it may stay in a column but not go back to the right.
  for (int row = 2; row <= 10; ++row) {
    const std::string inner = rows[1][row].substr(1, 5);
    ASSERT_EQ(std::count(inner.begin(), inner.end(), '1'), 1) << row;
    const int at = static_cast<int>(inner.find('1'));
    EXPECT_LE(at, previous) << row;
    previous = at;
  }
  EXPECT_EQ(rows[1][2].substr(1, 5), "00001");
  EXPECT_EQ(rows[1][10].substr(1, 5), "10000");
  for (int row = 1; row <= 11; ++row) {
    EXPECT_EQ(rows[13][row], row >= 10 ? "0001100" : "0000000") << row;
    EXPECT_EQ(rows[14][row], "0000000") << row;
  }
}

class GlyphDrawing : public ::testing::Test {
 protected:
  GlyphDrawing() { InitDisplayTables(a.plot, a.glyphRows); }
  ConsoleRig rig;
  AnalyzerState a;
  // Refers to the live screen, so a test that needs an earlier state must copy it.
  const Screen& screen() { return rig.console.screen(); }
};

// In each case cells has exactly width characters, leading blanks included, because the number
// stands at the right end of its field.
struct LabelCase {
  float value;
  int16_t width;
  std::string cells;  // the character each cell shows
};

class GlyphLabels : public GlyphDrawing, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(GlyphLabels, SetsExactlyThePixelsOfTheCells) {
  const LabelCase& c = GetParam();
  DrawGlyphNumber(rig.console, a.glyphRows, c.value, c.width, 200, 100, 5);
  // The plane starts clear and is compared in full, so a stray pixel outside the label fails just
  // as a missing one does.
  std::array<uint8_t, kPixelWidth * kPixelHeight> expected{};
  PaintLabel(expected, c.cells, 200, 100, 5);
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < kPixelWidth; ++x)
      if (screen().Pixel(x, y) != expected[y * kPixelWidth + x]) {
        // Stops at the first difference; a shifted label would otherwise report a failure for
        // every wrong pixel.
        ADD_FAILURE() << "first difference at (" << x << ", " << y << ")";
        return;
      }
}

INSTANTIATE_TEST_SUITE_P(Values, GlyphLabels,
                         ::testing::Values(LabelCase{0.0f, 4, "   0"},          // only the fourth cell
                                           LabelCase{-10.0f, 4, " -10"},         // a level label
                                           LabelCase{-125.0f, 3, "125"},         // the sign is cut off
                                           LabelCase{2.5f, 4, " 2.5"},           // the point glyph
                                           LabelCase{1e8f, 6, " 1E+08"},         // E blank, plus sign
                                           LabelCase{-80.0f, 4, " -80"},
                                           LabelCase{3.0f, 0, ""},               // width 0: nothing
                                           LabelCase{123456.0f, 8, "  123456"},  // every digit
                                           LabelCase{7.89f, 5, " 7.89"}),
                         [](const auto& info) {
                           // gtest needs a distinct name for each case, so no two cases may share
                           // both value and width.
                           return testing::NumberName(info.param.value) + "_Width" + testing::NumberName(info.param.width);
                         });

TEST_F(GlyphDrawing, MinusTenLandsInTheCellsOfItsLabel) {
  DrawGlyphNumber(rig.console, a.glyphRows, -10.0f, 4, 35, 96, 7);
  // The bounds start inside out, so the first set pixel replaces all four.
  int minX = kPixelWidth, maxX = -1, minY = kPixelHeight, maxY = -1;
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < kPixelWidth; ++x)
      if (screen().Pixel(x, y) != 0) {
        EXPECT_EQ(screen().Pixel(x, y), 7);
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  // Cell 2 begins at 35 + 16 + 1 = 52, and the zero in cell 4 ends at 35 + 32 + 7 = 74. The eleven
  // rows run from 96 - 10 = 86 down to 96.
  EXPECT_EQ(minX, 52);  // the minus sign's first column, in cell 2
  EXPECT_EQ(maxX, 74);
  EXPECT_EQ(minY, 86);
  EXPECT_EQ(maxY, 96);
}

TEST_F(GlyphDrawing, HasNoBackgroundAndDrawingTwiceChangesNothing) {
  // A red pixel under a clear pixel of the glyph "0" stays.
  rig.console.DrawLine(0, 0, 639, 399, 2, LineKind::FilledBox);
  DrawGlyphNumber(rig.console, a.glyphRows, 0.0f, 4, 35, 56, 7);
  // A copy, since a reference would compare the screen with itself after the second drawing.
  const Screen once = screen();
  EXPECT_EQ(once.Pixel(35 + 32 + 1, 56 - 10), 2);  // top-left corner of the zero is clear
  EXPECT_EQ(once.Pixel(35 + 32 + 2, 56 - 10), 7);
  DrawGlyphNumber(rig.console, a.glyphRows, 0.0f, 4, 35, 56, 7);
  EXPECT_TRUE(screen().pixels == once.pixels);
}

TEST_F(GlyphDrawing, PixelsOutsideTheClipAreSkipped) {
  // The label would cover columns 52 to 74 and rows 86 to 96. Its rows lie within the clip, but
  // all its columns are left of 80, so nothing may appear.
  rig.console.SetClip(80, 50, 580, 370);
  DrawGlyphNumber(rig.console, a.glyphRows, -10.0f, 4, 35, 96, 7);
  for (uint8_t pixel : screen().pixels) ASSERT_EQ(pixel, 0);
}

}  // namespace
}  // namespace dsa98
