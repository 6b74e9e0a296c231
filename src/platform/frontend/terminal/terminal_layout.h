// Where the analyzer's screen, the readout and the waterfall go in a terminal of a given size,
// and which pixels of the 640 x 400 plane each terminal cell shows.
//
// The screen takes `scale` x `scale` terminal cells a text cell: 1 (80 x 25 cells, braille dots
// of 4 x 4 pixels), 2 (160 x 50, 2 x 2 pixels), 3 (240 x 75) or 4 (320 x 100, one dot a pixel),
// the largest that leaves the readout's rows below it (a scale of 1 needs none). A terminal of
// 24 lines shows the 25 rows at a scale of 1 with two neighbouring rows on one line: a row
// without text and the row beside it, or two rows whose texts leave each other's columns free;
// that line's dots are 4 x 8 pixels. A text cell's character stands in the middle of its cells
// (at a scale of 2 the lower left one, of 3 the centre, of 4 the second of the third line), the
// other cells show the dots of the pixels under them.
//
// A cell of the screen covers the pixels [x0, x1) x [y0, y1) that its column and line cover when
// the 640 x 400 pixels are divided evenly (floor(k * 640 / cells)); its 2 x 4 braille dots divide
// those pixels the same way.
#pragma once

#include "console/screen.h"

namespace dsa98 {

inline constexpr int kMinTerminalColumns = kTextColumns;  // 80
inline constexpr int kMinTerminalLines = kTextRows - 1;   // 24
inline constexpr int kMaxScale = 4;                        // 640 x 400 braille dots
// Rows of the readout a scale above 1 leaves below the screen.
inline constexpr int kScaledReadoutLines = 4;

struct PixelSpan {
  int begin = 0, end = 0;  // [begin, end)
  friend bool operator==(const PixelSpan&, const PixelSpan&) = default;
};

struct TerminalLayout {
  int columns = kTextColumns, lines = kTextRows;  // the terminal's size
  int scale = 1;
  int sharedRow = 0;  // 24 lines: rows sharedRow and sharedRow + 1 share a line; else 0
  bool picture = false;  // the screen is a picture at its own size (sixel) on its lines
  int screenLines = kTextRows;
  int readoutTop = 0, readoutLines = 0;  // 1-based first line, and how many
  int waterfallTop = 0, waterfallLines = 0;

  int screenColumns() const { return kTextColumns * scale; }
  // The terminal line (1-based) of a text row's top, and the line and column its character goes to.
  int LineOfRow(int row) const;
  int CharacterLine(int row) const { return LineOfRow(row) + (sharedRow ? 0 : scale / 2); }
  int CharacterColumn(int column, bool wide) const {
    return (column - 1) * scale + 1 + (wide ? scale - 1 : (scale - 1) / 2);
  }
  // The text row shown on a line of the screen (the upper one of a shared line).
  int RowOfLine(int line) const;
  // The pixels a terminal line (1..screenLines) and column (1..screenColumns()) cover.
  PixelSpan PixelRows(int line) const;
  PixelSpan PixelColumns(int column) const;
  friend bool operator==(const TerminalLayout&, const TerminalLayout&) = default;
};

// Whether a terminal of that size can show the screen at all.
bool TerminalFits(int columns, int lines);
// The layout of a terminal of that size (one that fits); `readoutWanted` is how many lines the
// readout has, and with `waterfall` the lines left below it go to the waterfall. A layout for
// 24 lines has sharedRow 13 until ShareRows chooses.
TerminalLayout LayOutTerminal(int columns, int lines, int readoutWanted, bool waterfall);
// The layout of the lines below a picture of the screen that takes `pictureLines` lines (sixel).
TerminalLayout LayOutBelowPicture(int columns, int lines, int pictureLines, int readoutWanted, bool waterfall);
// On 24 lines: the row to share a line with the one below it, for this screen; the `previous`
// choice is kept while it still fits, so that the picture does not jump.
int ShareRows(const Screen& screen, int previous);

}  // namespace dsa98
