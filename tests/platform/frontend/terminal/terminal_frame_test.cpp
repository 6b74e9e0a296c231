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

namespace dsa98 {
namespace {

TEST(TerminalDotsTest, AsciiShapesOfTheDots) {
  const struct {
    uint8_t dots;
    char shape;
  } cases[] = {{0x00, ' '}, {0xFF, '#'}, {0x47, '|'}, {0xB8, '|'}, {0x09, '-'}, {0x12, '-'}, {0xC0, '_'},
               {0x4F, '+'}, {0x01, '\''}, {0x18, '\''}, {0x80, '.'}, {0x44, '.'}, {0x24, '-'}, {0x81, ':'}};
  for (const auto& c : cases) EXPECT_EQ(AsciiOfDots(c.dots), c.shape) << int(c.dots);
}

TEST(TerminalDotsTest, ColoursForEachDepthTheAnalyzersAlwaysTheirOwn) {
  EXPECT_EQ(ForegroundCode(Rgb{255, 0, 0}, ColourDepth::Direct), "31");
  EXPECT_EQ(ForegroundCode(Rgb{255, 255, 255}, ColourDepth::Indexed256), "37");
  EXPECT_EQ(ForegroundCode(Rgb{255, 140, 0}, ColourDepth::Direct), "38;2;255;140;0");
  EXPECT_EQ(ForegroundCode(Rgb{255, 140, 0}, ColourDepth::Indexed256), "38;5;214");
  EXPECT_EQ(ForegroundCode(Rgb{255, 140, 0}, ColourDepth::Eight), "33");
  EXPECT_EQ(ForegroundCode(Rgb{80, 160, 255}, ColourDepth::Eight), "36");
  EXPECT_EQ(ForegroundCode(Rgb{255, 140, 0}, ColourDepth::None), "");
}

// The host layer's colour wins a cell over the analyzer's, even where the analyzer has more
// pixels there; at a scale of 4 each dot is one pixel.
TEST(TerminalDotsTest, TheLayersColourFirstAndOneDotAPixelAtScaleFour) {
  RgbImage picture(kPixelWidth, kPixelHeight);
  for (int y = 0; y < 16; ++y) picture.Put(0, y, Rgb{255, 255, 255});
  picture.Put(7, 3, Rgb{255, 140, 0});
  const DotCell one = DotsOf(picture, PixelSpan{0, 8}, PixelSpan{0, 16});
  EXPECT_EQ(one.colour, (Rgb{255, 140, 0}));
  EXPECT_EQ(one.dots, 0x47 | 0x08);
  const TerminalLayout four = LayOutTerminal(320, 104, 4, false);
  EXPECT_EQ(DotsOf(picture, four.PixelColumns(1), four.PixelRows(1)).dots, 0x47);
  EXPECT_EQ(DotsOf(picture, four.PixelColumns(4), four.PixelRows(1)).dots, 0x80) << "pixel (7, 3)";
}

// At a scale of 2 each character stands in the lower left of its 2 x 2 cells, a double-byte one
// in the middle of its 4 x 2; ASCII without UTF-8.
TEST(TerminalDotsTest, TextInTheMiddleOfItsCellsAndAsciiWithoutUtf8) {
  Screen screen;
  screen.Cell(1, 1) = TextCell{'A', CellPart::Single, 7};
  const Text kanji = SjisFromUtf8("漢");
  screen.Cell(1, 2) = TextCell{static_cast<uint8_t>(kanji[0]), CellPart::Lead, 7};
  screen.Cell(1, 3) = TextCell{static_cast<uint8_t>(kanji[1]), CellPart::Trail, 7};
  const TerminalLayout two = LayOutTerminal(160, 54, 4, false);
  const std::vector<TerminalLine> lines = ComposeScreenLines(screen, nullptr, two, TerminalCapabilities{});
  EXPECT_EQ(lines[1][0].glyph, "A");
  EXPECT_EQ(lines[0][0].glyph, " ");
  EXPECT_EQ(lines[1][3].glyph, "漢");
  EXPECT_EQ(lines[1][4].glyph, "");
  const TerminalCapabilities ascii{false, ColourDepth::None, true, true};
  const std::vector<TerminalLine> plain = ComposeScreenLines(screen, nullptr, two, ascii);
  EXPECT_EQ(plain[1][2].glyph + plain[1][4].glyph, "??");
  EXPECT_EQ(EncodeLine(plain[1], 2, ascii), "\x1b[2;1H\x1b[0m\x1b[160XA ? ?" + std::string(155, ' ') + "\x1b[0m");
  const TerminalCapabilities dumb{false, ColourDepth::None, false, false};
  EXPECT_EQ(EncodeLine(plain[1], 2, dumb), "A ? ?");
}

}  // namespace
}  // namespace dsa98
