// Pictures of the pixel plane painted from the figures of the plot box alone, to compare a screen
// with: the graticule, the level labels, the bars of a trace.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/screen.h"
#include "display/glyph_pictures.h"

namespace dsa98::testing {

using Plane = std::array<uint8_t, kPixelWidth * kPixelHeight>;

// 11 vertical lines at x = 80, 130, ..., 580 from y = 50 to 370, and 8 horizontal ones at
// y = 50, 90, ..., 330 from x = 80 to 580, in red (2).
inline void PaintGraticule(Plane& plane) {
  for (int x = 80; x <= 580; x += 50)
    for (int y = 50; y <= 370; ++y) plane[y * kPixelWidth + x] = 2;
  for (int y = 50; y <= 330; y += 40)
    for (int x = 80; x <= 580; ++x) plane[y * kPixelWidth + x] = 2;
}

// The nine labels 0 ... -80 left of the box, each on the base row 6 below its line, in white.
inline void PaintLevelLabels(Plane& plane) {
  const char* labels[] = {"   0", " -10", " -20", " -30", " -40", " -50", " -60", " -70", " -80"};
  for (int i = 0; i <= 8; ++i) PaintLabel(plane, labels[i], 35, 50 + 40 * i + 6, 7);
}

// The bar of a column from the base row 367 to `row`, cut by the box.
inline void PaintBar(Plane& plane, int column, int row) {
  const int top = std::max(50, std::min(row, 367)), bottom = std::min(370, std::max(row, 367));
  for (int y = top; y <= bottom; ++y) plane[y * kPixelWidth + 80 + column] = 7;
}

// Fails at the first pixel that differs, naming it.
inline void ExpectPlane(const Screen& screen, const Plane& expected) {
  for (int y = 0; y < kPixelHeight; ++y)
    for (int x = 0; x < kPixelWidth; ++x)
      if (screen.Pixel(x, y) != expected[y * kPixelWidth + x]) {
        ADD_FAILURE() << "first difference at (" << x << ", " << y << "): " << int(screen.Pixel(x, y))
                      << " instead of " << int(expected[y * kPixelWidth + x]);
        return;
      }
}

}  // namespace dsa98::testing
