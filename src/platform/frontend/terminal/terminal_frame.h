// The screen as ANSI text for a terminal of at least 80 x 25.
//
// A cell that holds a character shows it as UTF-8 in its colour (a double-byte character once,
// over its two columns). A blank cell shows the 8 x 16 pixels under it as one braille character of
// 2 x 4 dots: a dot is lit when any pixel of its 4 x 4 block is not 0, and the character takes the
// colour that most of the cell's lit pixels have; a cell with no lit pixel is a plain blank. The
// background is black, as on the PC-98.
#pragma once

#include <array>
#include <string>

#include "console/screen.h"

namespace dsa98 {

// The ANSI foreground code (30..37) of a PC-98 colour number (bit 0 blue, bit 1 red, bit 2 green).
int AnsiColourCode(int pc98Colour);

// The braille character (as UTF-8) and colour of the pixels under a blank cell; the colour is
// 0 when no pixel of the cell is lit (then the character is U+2800, no dot).
struct BrailleCell {
  std::string utf8;
  int colour = 0;
};
BrailleCell BrailleOfCell(const Screen& screen, int row, int column);

// Cells of a row shown as something else than the screen has there: an ASCII character in a
// PC-98 colour (character 0: the cell as it is).
struct CellText {
  char character = 0;
  int colour = 7;
};
using RowOverride = std::array<CellText, kTextColumns>;

// One text row (1..25): the cursor moved to its start, the row cleared, its 80 columns, the
// attributes reset at its end. Writing the rows of a frame in any order gives the same picture.
std::string ComposeTerminalRow(const Screen& screen, int row, const RowOverride* override = nullptr);

// All 25 rows.
std::string ComposeTerminalFrame(const Screen& screen);

}  // namespace dsa98
