// The screen as terminal text: characters in their colours, graphics under blank cells as braille.
#include "platform/frontend/terminal/terminal_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "render/renderer.h"
#include "runtime/text.h"

namespace dsa98 {
namespace {

std::string RowStart(int row) { return "\x1b[" + std::to_string(row) + ";1H\x1b[0;40m\x1b[80X"; }
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
constexpr const char* kRowEnd = "\x1b[0m";

std::size_t Count(const std::string& haystack, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

class TerminalFrameTest : public ::testing::Test {
 protected:
  void SetPixel(int x, int y, uint8_t colour) { screen.pixels[y * kPixelWidth + x] = colour; }
  // The dots of text cell (row, column) at a scale of 1.
  DotCell Dots(int row, int column) const {
    const TerminalLayout layout = LayOutTerminal(80, 25, 0, false);
    return DotsOf(PlanePicture(screen), layout.PixelColumns(column), layout.PixelRows(row));
  }
  Screen screen;
};

TEST_F(TerminalFrameTest, PaletteMapsPc98BitsOntoAnsiCodes) {
  const int expected[8] = {30, 34, 31, 35, 32, 36, 33, 37};
  for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(AnsiColourCode(colour), expected[colour]) << colour;
}

TEST_F(TerminalFrameTest, BlankScreenIsPlainBlanksAtEachRowsPlace) {
  std::string frame = ComposeTerminalFrame(screen);
  std::string expected;
  for (int row = 1; row <= kTextRows; ++row) expected += RowStart(row) + Blanks(80) + kRowEnd;
  EXPECT_EQ(frame, expected);
}

TEST_F(TerminalFrameTest, CharacterInItsCellAndColour) {
  screen.Cell(3, 5) = TextCell{'A', CellPart::Single, 7};
  screen.Cell(3, 6) = TextCell{'b', CellPart::Single, 2};
  // Graphics under a character are hidden by it.
  for (int y = 32; y < 48; ++y) SetPixel(33, y, 2);
  EXPECT_EQ(ComposeTerminalRow(screen, 3), RowStart(3) + Blanks(4) + "\x1b[37mA\x1b[31mb" + Blanks(74) + kRowEnd);
}

TEST_F(TerminalFrameTest, RedVerticalLineUnderBlankCellsIsBrailleInRed) {
  // x = 10 is in column 2 (pixels 8..15), the left dot column; rows 2 and 3 fully, row 4 partly.
  for (int y = 16; y <= 53; ++y) SetPixel(10, y, 2);
  // Left dots 1, 2, 3, 7 = 0x47: U+2847.
  const std::string full = "\xE2\xA1\x87";
  EXPECT_EQ(ComposeTerminalRow(screen, 2), RowStart(2) + " \x1b[31m" + full + Blanks(78) + kRowEnd);
  EXPECT_EQ(ComposeTerminalRow(screen, 3), RowStart(3) + " \x1b[31m" + full + Blanks(78) + kRowEnd);
  // Row 4 covers y 48..63: y 48..53 lights the dot rows 0 and 1 (dots 1, 2 = 0x03: U+2803).
  EXPECT_EQ(ComposeTerminalRow(screen, 4), RowStart(4) + " \x1b[31m\xE2\xA0\x83" + Blanks(78) + kRowEnd);
  EXPECT_EQ(ComposeTerminalRow(screen, 1), RowStart(1) + Blanks(80) + kRowEnd);
}

TEST_F(TerminalFrameTest, BrailleDotsAndMostFrequentColour) {
  // Cell (1, 1): one white pixel in the top right block, three red ones in the bottom left block.
  SetPixel(7, 0, 7);
  SetPixel(0, 15, 2);
  SetPixel(1, 14, 2);
  SetPixel(3, 12, 2);
  const DotCell cell = Dots(1, 1);
  EXPECT_EQ(cell.colour, PaletteColour(2));
  EXPECT_EQ(BrailleUtf8(cell.dots), "\xE2\xA1\x88");  // dots 4 (0x08) and 7 (0x40): U+2848
  // The same count of two colours: the lower colour number.
  SetPixel(8, 0, 7);
  SetPixel(9, 0, 2);
  EXPECT_EQ(Dots(1, 2).colour, PaletteColour(2));
  EXPECT_EQ(Dots(1, 3).colour, PaletteColour(0));
  EXPECT_EQ(BrailleUtf8(Dots(1, 3).dots), "\xE2\xA0\x80");
}

TEST_F(TerminalFrameTest, DoubleByteCharacterOnceThenTheColumnAfterIt) {
  Text kanji = SjisFromUtf8("漢");
  ASSERT_EQ(kanji.size(), 2u);
  screen.Cell(5, 10) = TextCell{static_cast<uint8_t>(kanji[0]), CellPart::Lead, 7};
  screen.Cell(5, 11) = TextCell{static_cast<uint8_t>(kanji[1]), CellPart::Trail, 7};
  screen.Cell(5, 12) = TextCell{'X', CellPart::Single, 7};
  std::string row = ComposeTerminalRow(screen, 5);
  EXPECT_EQ(Count(row, "漢"), 1u);
  EXPECT_EQ(row, RowStart(5) + Blanks(9) + "\x1b[37m漢\x1b[12GX" + Blanks(68) + kRowEnd);
}

TEST_F(TerminalFrameTest, HalvesWithoutPartnerAndControlBytesShowAsQuestionMarks) {
  Text kanji = SjisFromUtf8("漢");
  screen.Cell(1, 1) = TextCell{static_cast<uint8_t>(kanji[1]), CellPart::Trail, 7};
  screen.Cell(1, 80) = TextCell{static_cast<uint8_t>(kanji[0]), CellPart::Lead, 7};
  screen.Cell(1, 3) = TextCell{0x07, CellPart::Single, 7};
  screen.Cell(1, 4) = TextCell{0x1B, CellPart::Single, 7};
  std::string row = ComposeTerminalRow(screen, 1);
  EXPECT_EQ(row, RowStart(1) + "\x1b[37m? ??" + Blanks(75) + "?" + kRowEnd);
}

TEST_F(TerminalFrameTest, KatakanaHalfWidthIsOneColumn) {
  Text ka = SjisFromUtf8("ｶ");
  ASSERT_EQ(ka.size(), 1u);
  screen.Cell(2, 1) = TextCell{static_cast<uint8_t>(ka[0]), CellPart::Single, 4};
  EXPECT_EQ(ComposeTerminalRow(screen, 2), RowStart(2) + "\x1b[32mｶ" + Blanks(79) + kRowEnd);
}

}  // namespace
}  // namespace dsa98
