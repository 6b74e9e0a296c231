#include "platform/renderer.h"

#include "platform/font_rom.h"

namespace dsa98 {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

void ComposeGraphics(const Screen& screen, uint8_t* rgb) {
  std::array<Rgb, 8> palette{};
  for (int c = 0; c < 8; ++c) palette[c] = PaletteColour(c);
  for (uint8_t colour : screen.pixels) {
    const Rgb& p = palette[colour & 7];
    rgb[0] = p.red;
    rgb[1] = p.green;
    rgb[2] = p.blue;
    rgb += 3;
  }
}

// Draws the glyph rows (width 8 or 16, most significant of `width` bits leftmost) with its top
// left corner at pixel (x, y).
template <int width, typename Rows>
void DrawGlyph(const Rows& rows, int x, int y, Rgb colour, uint8_t* rgb) {
  for (int r = 0; r < kCellHeight; ++r) {
    unsigned bits = rows[r];
    if (bits == 0) continue;
    uint8_t* pixel = rgb + (static_cast<std::size_t>(y + r) * kPixelWidth + x) * 3;
    for (int c = 0; c < width; ++c, pixel += 3) {
      if (bits & (1u << (width - 1 - c))) {
        pixel[0] = colour.red;
        pixel[1] = colour.green;
        pixel[2] = colour.blue;
      }
    }
  }
}

void ComposeRow(const Screen& screen, int row, uint8_t* rgb) {
  const int y = (row - 1) * kCellHeight;
  for (int column = 1; column <= kTextColumns; ++column) {
    const TextCell& cell = screen.Cell(row, column);
    const int x = (column - 1) * kCellWidth;
    const Rgb colour = PaletteColour(cell.colour);
    if (cell.part == CellPart::Single) {
      if (cell.byte != ' ') DrawGlyph<8>(HalfGlyph(cell.byte), x, y, colour, rgb);
      continue;
    }
    // A double-byte character is its Lead cell and the Trail cell right after it; a part of one
    // without its partner (which the console model should never leave) shows as a box.
    bool paired = cell.part == CellPart::Lead && column < kTextColumns &&
                  screen.Cell(row, column + 1).part == CellPart::Trail;
    if (!paired) {
      DrawGlyph<8>(font_rom::kHalfBox, x, y, colour, rgb);
      continue;
    }
    const uint16_t code = static_cast<uint16_t>(cell.byte << 8 | screen.Cell(row, column + 1).byte);
    DrawGlyph<16>(FullGlyph(code), x, y, colour, rgb);
    ++column;
  }
}

}  // namespace

void ComposeFrame(const Screen& screen, uint8_t* rgb) {
  ComposeGraphics(screen, rgb);
  for (int row = 1; row <= kTextRows; ++row) ComposeRow(screen, row, rgb);
}

}  // namespace dsa98
