// The composed frame: palette, text over graphics, cell placement, double-byte characters.
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "render/font_rom.h"

namespace dsa98 {
namespace {

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kWhite{255, 255, 255}, kCyan{0, 255, 255};

class RendererTest : public ::testing::Test {
 protected:
  Rgb At(int x, int y) {
    if (!frame) {
      frame.emplace(kPixelWidth, kPixelHeight);
      std::fill(frame->bytes().begin(), frame->bytes().end(), 0xEE);
      ComposeFrame(screen, frame->frame());
    }
    return frame->At(x, y);
  }
  void Put(int row, int column, uint8_t byte, uint8_t colour, CellPart part = CellPart::Single) {
    screen.Cell(row, column) = TextCell{byte, part, colour};
  }
  void HorizontalLine(int y, uint8_t colour) {
    for (int x = 0; x < kPixelWidth; ++x) screen.pixels[y * kPixelWidth + x] = colour;
  }

  Screen screen;
  std::optional<RgbImage> frame;
};

TEST_F(RendererTest, PaletteIsTheDigitalEightColours) {
  const Rgb expected[8] = {{0, 0, 0},     {0, 0, 255},   {255, 0, 0},   {255, 0, 255},
                           {0, 255, 0},   {0, 255, 255}, {255, 255, 0}, {255, 255, 255}};
  for (int colour = 0; colour < 8; ++colour) screen.pixels[colour] = static_cast<uint8_t>(colour);
  screen.pixels[8] = 10;  // taken modulo 8: red
  for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(At(colour, 0), expected[colour]) << colour;
  EXPECT_EQ(At(8, 0), kRed);
  EXPECT_EQ(At(639, 399), kBlack);
}

// "A" (rows 8: .#....#. and 9: .######.) in white at row 3, column 5 = pixels (32..39, 32..47),
// over a red line at y = 32 + 8.
TEST_F(RendererTest, TextIsOpaqueWhereLitAndShowsTheGraphicsElsewhere) {
  HorizontalLine(40, 2);
  Put(3, 5, 'A', 7);
  EXPECT_EQ(At(33, 40), kWhite);  // lit on the line
  EXPECT_EQ(At(38, 40), kWhite);
  EXPECT_EQ(At(32, 40), kRed);    // unlit on the line
  EXPECT_EQ(At(35, 40), kRed);
  EXPECT_EQ(At(39, 40), kRed);
  EXPECT_EQ(At(31, 40), kRed);    // the cell before
  EXPECT_EQ(At(40, 40), kRed);    // the cell after
  EXPECT_EQ(At(35, 41), kWhite);  // the cross bar
  EXPECT_EQ(At(32, 41), kBlack);
  EXPECT_EQ(At(35, 39), kBlack);
}

TEST_F(RendererTest, EveryPixelOfAHalfWidthCellFollowsItsGlyph) {
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) screen.pixels[i] = 5;
  Put(25, 80, 0xB1, 2);  // ｱ in the last cell of the screen, red over cyan
  const HalfGlyphRows& glyph = HalfGlyph(0xB1);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c)
      EXPECT_EQ(At(632 + c, 384 + r), (glyph[r] >> (7 - c) & 1) ? kRed : kCyan) << r << "," << c;
}

TEST_F(RendererTest, DoubleByteCharacterSpansItsLeadAndTrailCells) {
  HorizontalLine(16 + 5, 7);
  Put(2, 10, 0x8E, 2, CellPart::Lead);  // 周
  Put(2, 11, 0xFC, 2, CellPart::Trail);
  const FullGlyphRows& glyph = FullGlyph(0x8EFC);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      Rgb unlit = r == 5 ? kWhite : kBlack;
      EXPECT_EQ(At(72 + c, 16 + r), (glyph[r] >> (15 - c) & 1) ? kRed : unlit) << r << "," << c;
    }
}

TEST_F(RendererTest, BlankCellsDrawNothing) {
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) screen.pixels[i] = 5;
  for (int row = 1; row <= kTextRows; ++row)
    for (int column = 1; column <= kTextColumns; ++column) Put(row, column, ' ', 7);
  for (int y = 0; y < kPixelHeight; y += 7)
    for (int x = 0; x < kPixelWidth; x += 3) ASSERT_EQ(At(x, y), kCyan) << x << "," << y;
}

// Half of a double-byte character without its partner shows as a box, never as an ASCII glyph
// of its byte nor over the next row.
TEST_F(RendererTest, UnpairedHalvesShowTheBox) {
  Put(1, 1, 0x40, 7, CellPart::Trail);                 // a trail with no lead before it
  Put(1, 80, 0x8E, 7, CellPart::Lead);                 // a lead in the last column
  Put(2, 1, 0xFC, 7, CellPart::Trail);
  const HalfGlyphRows& box = font_rom::kHalfBox;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c) {
      Rgb expected = (box[r] >> (7 - c) & 1) ? kWhite : kBlack;
      EXPECT_EQ(At(c, r), expected) << r << "," << c;
      EXPECT_EQ(At(632 + c, r), expected) << r << "," << c;
      EXPECT_EQ(At(c, 16 + r), expected) << r << "," << c;
    }
}

}  // namespace
}  // namespace dsa98
