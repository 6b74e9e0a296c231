// The level-scale digits drawn as pictures ('#' set, '.' clear), typed apart from the program's
// own table so that a slip in either one shows. Shared by the display and sweep tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"

namespace dsa98::testing {

using GlyphPicture = std::array<const char*, 11>;

// Index 1..14: "0".."9", "+", "-", ".", any other character. Index 0 is unused.
inline const std::array<GlyphPicture, 15> kGlyphPictures = {{
    {},
    {".#####.", "#....##", "#....##", "#...#.#", "#...#.#", "#..#..#", "#.#...#", "#.#...#", "##....#",
     "##....#", ".#####."},
    {"...#...", "..##...", ".#.#...", "...#...", "...#...", "...#...", "...#...", "...#...", "...#...",
     "...#...", "..###.."},
    {"..###..", ".#...#.", "#.....#", "#.....#", "......#", "....##.", "..##...", ".#.....", "#......",
     "#......", "#######"},
    {"..###..", ".#...#.", "#.....#", "......#", ".....#.", "..###..", ".....#.", "......#", "#.....#",
     ".#...#.", "..###.."},
    {".....#.", "....##.", "...#.#.", "...#.#.", "..#..#.", "..#..#.", ".#...#.", ".#...#.", "#######",
     ".....#.", ".....#."},
    {"#######", "#......", "#......", "#......", "#.###..", "##...#.", "......#", "......#", "#.....#",
     ".#...#.", "..###.."},
    {"..###..", ".#...#.", "#.....#", "#......", "#.###..", "##...#.", "#.....#", "#.....#", "#.....#",
     ".#...#.", "..###.."},
    {"#######", "#.....#", "#....#.", "....#..", "....#..", "...#...", "...#...", "...#...", "...#...",
     "...#...", "...#..."},
    {"..###..", ".#...#.", "#.....#", "#.....#", ".#...#.", "..###..", ".#...#.", "#.....#", "#.....#",
     ".#...#.", "..###.."},
    {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...##", "..###.#", "......#", "#.....#",
     ".#...#.", "..###.."},
    {".......", ".......", "...#...", "...#...", "...#...", "#######", "...#...", "...#...", "...#...",
     ".......", "......."},
    {".......", ".......", ".......", ".......", ".......", "#######", ".......", ".......", ".......",
     ".......", "......."},
    {".......", ".......", ".......", ".......", ".......", ".......", ".......", ".......", ".......",
     "...##..", "...##.."},
    {".......", ".......", ".......", ".......", ".......", ".......", ".......", ".......", ".......",
     ".......", "......."},
}};

inline int PictureIndexOf(char c) {
  if (c >= '0' && c <= '9') return c - '0' + 1;
  if (c == '+') return 11;
  if (c == '-') return 12;
  if (c == '.') return 13;
  return 14;
}

// Paints the label `cells` (one character per cell) into a pixel plane as the program draws it:
// cell k (1-based) covers x + 8k + 1 .. x + 8k + 7 and the rows y - 10 .. y.
inline void PaintLabel(std::array<uint8_t, kPixelWidth * kPixelHeight>& plane, const std::string& cells,
                       int x, int y, uint8_t colour) {
  for (size_t k = 1; k <= cells.size(); ++k) {
    const GlyphPicture& picture = kGlyphPictures[PictureIndexOf(cells[k - 1])];
    for (int r = 1; r <= 11; ++r)
      for (int m = 1; m <= 7; ++m)
        if (picture[r - 1][m - 1] == '#') {
          const int px = x + 8 * static_cast<int>(k) + m, py = y + r - 11;
          if (px >= 0 && px < kPixelWidth && py >= 0 && py < kPixelHeight) plane[py * kPixelWidth + px] = colour;
        }
  }
}

}  // namespace dsa98::testing
