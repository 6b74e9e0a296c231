// The screen as terminal text, in a layout of any scale (terminal_layout.h).
//
// A text cell that holds a character shows it as UTF-8 in its colour (a double-byte character
// once, over two columns). The other cells of the screen show the pixels under them as one
// braille character of 2 x 4 dots: a dot is lit when any pixel of its block is not black, and
// the character takes the colour that most of the cell's lit pixels have, the host layer's
// colours before the analyzer's and, between the analyzer's, the lower colour number on a tie; a
// cell with no lit pixel is a plain blank. The pixels are the graphics plane's, with the host
// layer's traces and markers drawn over them as in its pictures. The background is black, as on
// the PC-98.
//
// Where the terminal is not UTF-8 the dots become ASCII shapes (AsciiOfDots) and a character
// that is not ASCII a '?' a column; where it has no colours no colour is set; where it has no
// cursor addressing (TERM=dumb) a line is its characters alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/frontend/terminal/terminal_caps.h"
#include "platform/frontend/terminal/terminal_layout.h"
#include "render/rgb_image.h"

namespace dsa98 {

// The ANSI foreground code (30..37) of a PC-98 colour number (bit 0 blue, bit 1 red, bit 2 green).
int AnsiColourCode(int pc98Colour);
// The SGR parameters that set the colour as foreground ("31", "38;5;208", "38;2;255;140;0"), for
// the depth; empty for ColourDepth::None. The analyzer's eight colours are always 30..37.
std::string ForegroundCode(Rgb colour, ColourDepth depth);

// One cell of a terminal line.
struct TerminalCell {
  std::string glyph = " ";  // UTF-8 (or ASCII); empty: the right half of a wide character
  Rgb colour{255, 255, 255};
  bool coloured = false;  // false: a blank, no colour set
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};
using TerminalLine = std::vector<TerminalCell>;

// The dots of the pixels [columns) x [rows) of a picture, and their colour.
struct DotCell {
  uint8_t dots = 0;  // bit of dot (column c, row r) as in U+2800..U+28FF
  Rgb colour{0, 0, 0};
};
DotCell DotsOf(const RgbImage& picture, PixelSpan columns, PixelSpan rows);
// U+2800 + dots as UTF-8.
std::string BrailleUtf8(uint8_t dots);
// An ASCII shape for the dots: ' ' none, '|' a whole column, '-' (or '_' at the bottom) one dot row
// across, '+' both, '#' all eight, '\'' only in the upper half, '.' only in the lower, ':' else.
char AsciiOfDots(uint8_t dots);

// The graphics plane in the palette's colours: the picture the dots are taken from. The second
// form paints it into a picture of the screen's size, which a frame after frame reuses.
RgbImage PlanePicture(const Screen& screen);
void PaintPlane(const Screen& screen, RgbImage& picture);

// Cells of a text row shown as something else than the screen has there: an ASCII character in a
// PC-98 colour (character 0: the cell as it is).
struct CellText {
  char character = 0;
  int colour = 7;
};
using RowOverride = std::array<CellText, kTextColumns>;
using ScreenOverride = std::array<RowOverride, kTextRows>;

// The lines of the screen in the layout: characters, and dots of `plane` (nothing with
// `plane` null: --terminal-graphics none, or a picture under the text).
std::vector<TerminalLine> ComposeScreenLines(const Screen& screen, const RgbImage* plane, const TerminalLayout& layout,
                                             const TerminalCapabilities& caps, const ScreenOverride* override = nullptr);

// One line (1-based) as the terminal is sent it: the cursor to its start, black background, the
// line's width erased, its cells, the attributes reset at its end. Writing the lines of a frame
// in any order gives the same picture. Without cursor addressing: the characters alone.
std::string EncodeLine(const TerminalLine& cells, int line, const TerminalCapabilities& caps);

// Text row 1..25 at a scale of 1, UTF-8, eight colours: the screen's characters and its dots.
std::string ComposeTerminalRow(const Screen& screen, int row, const RowOverride* override = nullptr);
// All 25 rows so.
std::string ComposeTerminalFrame(const Screen& screen);

}  // namespace dsa98
