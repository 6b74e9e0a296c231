// The pixel plane: the foreground, the clip rectangle, the two kinds of clear, lines and pixels.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

namespace dsa98 {

void Console::SetForeground(int16_t colour) { screen_.foreground = colour; }

void Console::ResetClip() {
  screen_.clipRect = ClipRect{};
  screen_.clipActive = false;
}

// A rectangle that is not inside the plane with x1 < x2 and y1 < y2 is an argument out of range.
void Console::SetClip(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 < 0 || y1 < 0 || x2 >= kPixelWidth || y2 >= kPixelHeight || x1 >= x2 || y1 >= y2) FatalError(FatalCode::BadArgument);
  screen_.clipRect = ClipRect{x1, y1, x2, y2};
  screen_.clipActive = true;
}

void Console::ClearScreen() {
  PresentIfDue();
  auto cells = screen_.cells.begin();
  if (!screen_.clipActive) {
    std::fill(cells, screen_.cells.end(), TextCell{});
    screen_.pixels.fill(0);
    screen_.cursorRow = 1;
    screen_.cursorColumn = 1;
    return;
  }
  std::fill(cells, cells + kWindowRows * kTextColumns, TextCell{});
  const ClipRect& clip = screen_.clipRect;
  FillRect(clip.x1, clip.y1, clip.x2, clip.y2, 0);
}

void Console::DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, LineKind kind) {
  PresentIfDue();
  const uint8_t c = ColourNumber(colour == -1 ? screen_.foreground : colour);
  switch (kind) {
    case LineKind::Segment:
      StraightLine(x1, y1, x2, y2, c);
      break;
    case LineKind::Box:
      HorizontalRun(y1, x1, x2, c);
      HorizontalRun(y2, x1, x2, c);
      VerticalRun(x1, y1, y2, c);
      VerticalRun(x2, y1, y2, c);
      break;
    case LineKind::FilledBox:
      FillRect(x1, y1, x2, y2, c);
      break;
  }
}

// Drawn row by row: neighbouring segments fill a stretch of each row together, instead of one
// pixel in each row of the plane per segment.
void Console::DrawVerticalSegments(int16_t firstX, int16_t fromY, std::span<const int16_t> toY, int16_t colour) {
  PresentIfDue();
  const uint8_t c = ColourNumber(colour == -1 ? screen_.foreground : colour);
  const ClipRect& clip = screen_.clipRect;
  // The segments whose column lies within the clip, and each one's rows there: from top, height
  // + 1 rows (a segment with no row in the clip gets a top no row reaches).
  const int32_t first = std::max<int32_t>(0, clip.x1 - firstX);
  const int32_t end = std::min<int32_t>(static_cast<int32_t>(toY.size()), clip.x2 - firstX + 1);
  if (first >= end) return;
  std::array<uint16_t, kPixelWidth> top, height;
  int32_t lowest = kPixelHeight, highest = -1;
  for (int32_t k = first; k < end; ++k) {
    const int32_t from = std::max<int32_t>(std::min<int32_t>(fromY, toY[k]), clip.y1);
    const int32_t to = std::min<int32_t>(std::max<int32_t>(fromY, toY[k]), clip.y2);
    const auto at = static_cast<std::size_t>(k - first);
    if (from > to) {
      top[at] = UINT16_MAX;
      height[at] = 0;
      continue;
    }
    top[at] = static_cast<uint16_t>(from);
    height[at] = static_cast<uint16_t>(to - from);
    lowest = std::min(lowest, from);
    highest = std::max(highest, to);
  }
  const auto count = static_cast<std::size_t>(end - first);
  for (int32_t y = lowest; y <= highest; ++y) {
    uint8_t* row = screen_.pixels.data() + y * kPixelWidth + firstX + first;
    const auto rowY = static_cast<uint16_t>(y);
    // y - top wraps around above the segment's top: one comparison tells whether y is on it.
    for (std::size_t k = 0; k < count; ++k)
      row[k] = static_cast<uint16_t>(rowY - top[k]) <= height[k] ? c : row[k];
  }
}

void Console::SetPixel(int16_t x, int16_t y, int16_t colour) {
  PresentIfDue();
  PlotClipped(x, y, ColourNumber(colour == -1 ? screen_.foreground : colour));
}

// Colour numbers are taken modulo 8 into 0..7, negative ones included.
uint8_t Console::ColourNumber(int16_t colour) const { return static_cast<uint8_t>(((colour % 8) + 8) % 8); }

void Console::PlotClipped(int32_t x, int32_t y, uint8_t colour) {
  const ClipRect& clip = screen_.clipRect;
  if (x < clip.x1 || x > clip.x2 || y < clip.y1 || y > clip.y2) return;
  screen_.pixels[y * kPixelWidth + x] = colour;
}

void Console::HorizontalRun(int32_t y, int32_t x1, int32_t x2, uint8_t colour) {
  const ClipRect& clip = screen_.clipRect;
  if (y < clip.y1 || y > clip.y2) return;
  const int32_t from = std::max<int32_t>(std::min(x1, x2), clip.x1);
  const int32_t to = std::min<int32_t>(std::max(x1, x2), clip.x2);
  if (from > to) return;
  auto row = screen_.pixels.begin() + y * kPixelWidth;
  std::fill(row + from, row + to + 1, colour);
}

void Console::VerticalRun(int32_t x, int32_t y1, int32_t y2, uint8_t colour) {
  const ClipRect& clip = screen_.clipRect;
  if (x < clip.x1 || x > clip.x2) return;
  const int32_t from = std::max<int32_t>(std::min(y1, y2), clip.y1);
  const int32_t to = std::min<int32_t>(std::max(y1, y2), clip.y2);
  uint8_t* pixel = screen_.pixels.data() + x;
  for (int32_t y = from; y <= to; ++y) pixel[y * kPixelWidth] = colour;
}

// Bresenham's line from (x1, y1) to (x2, y2), both ends included.
void Console::StraightLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
  if (x1 == x2) return VerticalRun(x1, y1, y2, colour);
  if (y1 == y2) return HorizontalRun(y1, x1, x2, colour);
  const int32_t dx = std::abs(x2 - x1);
  const int32_t dy = -std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1;
  const int32_t sy = y1 < y2 ? 1 : -1;
  int32_t error = dx + dy;
  int32_t x = x1;
  int32_t y = y1;
  for (;;) {
    PlotClipped(x, y, colour);
    if (x == x2 && y == y2) return;
    const int32_t doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x += sx;
    }
    if (doubled <= dx) {
      error += dx;
      y += sy;
    }
  }
}

// The rectangle clipped once, then filled row by row in one pass; a rectangle one pixel wide
// (the vertical graticule lines) is a vertical run.
void Console::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
  const ClipRect& clip = screen_.clipRect;
  const int32_t left = std::max<int32_t>(std::min(x1, x2), clip.x1);
  const int32_t right = std::min<int32_t>(std::max(x1, x2), clip.x2);
  const int32_t top = std::max<int32_t>(std::min(y1, y2), clip.y1);
  const int32_t bottom = std::min<int32_t>(std::max(y1, y2), clip.y2);
  if (left > right || top > bottom) return;
  if (left == right) return VerticalRun(left, top, bottom, colour);
  uint8_t* row = screen_.pixels.data() + top * kPixelWidth + left;
  const std::size_t width = static_cast<std::size_t>(right - left + 1);
  for (int32_t y = top; y <= bottom; ++y, row += kPixelWidth) std::memset(row, colour, width);
}

}  // namespace dsa98
