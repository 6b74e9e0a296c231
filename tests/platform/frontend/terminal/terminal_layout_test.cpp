// Where the screen, the readout and the waterfall go at each terminal size, and which pixels a
// cell shows.
#include "platform/frontend/terminal/terminal_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace dsa98 {
namespace {

struct SizeCase {
  const char* name;
  int columns, lines;
  bool waterfall;
  int scale, screenLines, readoutTop, readoutLines, waterfallTop, waterfallLines;
};

class TerminalLayoutTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TerminalLayoutTest, ScaleAndLinesBelowTheScreen) {
  const SizeCase& c = GetParam();
  const TerminalLayout layout = LayOutTerminal(c.columns, c.lines, 4, c.waterfall);
  EXPECT_EQ(layout.scale, c.scale);
  EXPECT_EQ(layout.screenLines, c.screenLines);
  EXPECT_EQ(layout.sharedRow != 0, c.lines < 25);
  EXPECT_EQ(layout.readoutTop, c.readoutTop);
  EXPECT_EQ(layout.readoutLines, c.readoutLines);
  EXPECT_EQ(layout.waterfallTop, c.waterfallTop);
  EXPECT_EQ(layout.waterfallLines, c.waterfallLines);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TerminalLayoutTest,
    ::testing::Values(SizeCase{"80x24", 80, 24, true, 1, 24, 0, 0, 0, 0},
                      SizeCase{"80x25", 80, 25, true, 1, 25, 0, 0, 0, 0},
                      SizeCase{"80x27", 80, 27, false, 1, 25, 26, 2, 0, 0},
                      SizeCase{"120x40", 120, 40, false, 1, 25, 26, 4, 0, 0},
                      SizeCase{"120x40_waterfall", 120, 40, true, 1, 25, 26, 4, 30, 11},
                      // 2 x 2 fits but would leave no line for the readout.
                      SizeCase{"160x50", 160, 50, false, 1, 25, 26, 4, 0, 0},
                      SizeCase{"160x54", 160, 54, false, 2, 50, 51, 4, 0, 0},
                      SizeCase{"200x60", 200, 60, true, 2, 50, 51, 4, 55, 6},
                      SizeCase{"240x79", 240, 79, false, 3, 75, 76, 4, 0, 0},
                      SizeCase{"320x110", 320, 110, true, 4, 100, 101, 4, 105, 6},
                      SizeCase{"400x200", 400, 200, false, 4, 100, 101, 4, 0, 0}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// The cells of a line or a column divide the 640 x 400 pixels evenly and cover each once.
TEST(TerminalLayoutPixelsTest, CellsCoverEveryPixelOnce) {
  for (int scale = 1; scale <= kMaxScale; ++scale) {
    TerminalLayout layout = LayOutTerminal(80 * scale, 25 * scale + 4, 4, false);
    ASSERT_EQ(layout.scale, scale);
    int x = 0, y = 0;
    for (int column = 1; column <= layout.screenColumns(); ++column) {
      EXPECT_EQ(layout.PixelColumns(column).begin, x);
      x = layout.PixelColumns(column).end;
    }
    for (int line = 1; line <= layout.screenLines; ++line) {
      EXPECT_EQ(layout.PixelRows(line).begin, y);
      y = layout.PixelRows(line).end;
    }
    EXPECT_EQ(x, kPixelWidth);
    EXPECT_EQ(y, kPixelHeight);
  }
  EXPECT_EQ(LayOutTerminal(160, 54, 4, false).PixelColumns(3), (PixelSpan{8, 12}));
  EXPECT_EQ(LayOutTerminal(320, 104, 4, false).PixelRows(100), (PixelSpan{396, 400}));
}

// A text cell's character in the middle of its cells; on 24 lines two rows share the line of the
// upper one, its cells 32 pixels high.
TEST(TerminalLayoutPixelsTest, CharactersInTheMiddleAndTheSharedLine) {
  const TerminalLayout two = LayOutTerminal(160, 54, 4, false);
  EXPECT_EQ(two.CharacterLine(1), 2);
  EXPECT_EQ(two.CharacterColumn(1, false), 1);
  EXPECT_EQ(two.CharacterColumn(3, true), 6);
  const TerminalLayout four = LayOutTerminal(320, 104, 4, false);
  EXPECT_EQ(four.CharacterLine(25), 99);
  EXPECT_EQ(four.CharacterColumn(80, false), 318);

  TerminalLayout small = LayOutTerminal(80, 24, 0, false);
  small.sharedRow = 13;
  EXPECT_EQ(small.CharacterLine(13), 13);
  EXPECT_EQ(small.CharacterLine(14), 13);
  EXPECT_EQ(small.CharacterLine(25), 24);
  EXPECT_EQ(small.PixelRows(13), (PixelSpan{192, 224}));
  EXPECT_EQ(small.PixelRows(24), (PixelSpan{384, 400}));
}

TEST(TerminalLayoutPixelsTest, TheSharedRowsLeaveEachOthersTextWhole) {
  Screen screen;
  auto write = [&screen](int row, int column, char c) { screen.Cell(row, column) = TextCell{static_cast<uint8_t>(c), CellPart::Single, 7}; };
  for (int row = 1; row <= kTextRows; ++row) write(row, 1, 'x');  // every row has text in column 1
  write(13, 2, 'y');
  write(14, 2, 'z');
  // Every pair collides in column 1, rows 13 and 14 in column 2 too: the pair that collides
  // least, nearest the middle.
  EXPECT_EQ(ShareRows(screen, 0), 12);
  for (int row = 1; row <= kTextRows; ++row) screen.Cell(row, 1) = TextCell{' ', CellPart::Single, 7};
  // The previous choice is kept while it does not collide.
  EXPECT_EQ(ShareRows(screen, 5), 5);
  write(5, 10, 'a');
  write(6, 10, 'b');
  EXPECT_EQ(ShareRows(screen, 5), 12) << "rows 5 and 6 collide in column 10";
}

TEST(TerminalLayoutPixelsTest, FitsFrom80x24) {
  EXPECT_TRUE(TerminalFits(80, 24));
  EXPECT_FALSE(TerminalFits(79, 24));
  EXPECT_FALSE(TerminalFits(80, 23));
}

}  // namespace
}  // namespace dsa98
