// What the console shows: 80 x 25 text cells over a 640 x 400 plane of colour numbers.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/text.h"

namespace dsa98 {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kWindowRows = 24;  // rows 1-24 scroll as a unit; row 25 stands apart
// A text cell covers 8 x 16 pixels, a double-byte character two cells: the text screen lies
// exactly over the pixel plane.
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kPixelWidth = kTextColumns * kCellWidth;  // 640
inline constexpr int kPixelHeight = kTextRows * kCellHeight;   // 400

// A double-byte character fills two cells: its lead byte in the first, its trail byte in the second.
enum class CellPart : uint8_t { Single, Lead, Trail };

struct TextCell {
  uint8_t byte = ' ';
  CellPart part = CellPart::Single;
  uint8_t colour = 7;
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

struct ClipRect {
  int16_t x1 = 0, y1 = 0, x2 = kPixelWidth - 1, y2 = kPixelHeight - 1;  // inclusive
  friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

struct Screen {
  std::array<TextCell, kTextColumns * kTextRows> cells{};
  std::array<uint8_t, kPixelWidth * kPixelHeight> pixels{};  // colour numbers 0..7
  int16_t cursorRow = 1;     // 1..25
  int16_t cursorColumn = 1;  // 1..81; 81: the row is full
  int16_t foreground = 7;
  ClipRect clipRect{};
  bool clipActive = false;

  // row 1..25, column 1..80
  TextCell& Cell(int row, int column) { return cells[(row - 1) * kTextColumns + (column - 1)]; }
  const TextCell& Cell(int row, int column) const { return cells[(row - 1) * kTextColumns + (column - 1)]; }
  uint8_t Pixel(int x, int y) const { return pixels[y * kPixelWidth + x]; }
  // The 80 bytes of a row (Shift-JIS).
  Text RowText(int row) const;
};

}  // namespace dsa98
