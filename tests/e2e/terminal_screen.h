// What a terminal shows, read back for the tests: the cells of a tmux capture with the colours
// they were written in, and the documented rules of the terminal front end written out again on
// their own (scale, where a text cell's character goes, which pixels a braille dot covers), so
// that the program is held to the rule and not to its own arithmetic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/x_display.h"

namespace dsa98::e2e {

// One cell of a captured line: its character ("" for the right half of a wide one) and the
// foreground colour it was written in as SGR parameters ("31", "38;5;214"; "" the default).
struct ShownCell {
  std::string glyph = " ";
  std::string colour;
};
using ShownLine = std::vector<ShownCell>;

// `capture-pane -p -e` into lines of `columns` cells.
std::vector<ShownLine> ParseCapture(const std::string& capture, int columns);
// A text dump's row as 80 cells ("" for the right half of a double-byte character).
std::vector<std::string> TextCells(const std::string& row);

// The front end's layout, by its documented rule.
struct ExpectedLayout {
  int scale = 1;
  int sharedRow = 0;  // 24 lines: the row that shares a line with the one below it
  int screenLines() const { return sharedRow ? 24 : 25 * scale; }
  int screenColumns() const { return 80 * scale; }
  int CharacterLine(int row) const;
  int CharacterColumn(int column, bool wide) const;
  // The pixels [begin, end) of a line or column of the screen.
  std::pair<int, int> PixelRows(int line) const;
  std::pair<int, int> PixelColumns(int column) const;
};
ExpectedLayout ExpectedLayoutFor(int columns, int lines);

// The braille dots of the cell's pixels in the picture: a dot is lit when any of its pixels is
// not black.
uint8_t ExpectedDots(const VirtualDisplay::Image& picture, const ExpectedLayout& layout, int line, int column);
// The dots of a shown braille character; -1 when it is none (a blank is 0).
int DotsOfGlyph(const std::string& glyph);

}  // namespace dsa98::e2e
