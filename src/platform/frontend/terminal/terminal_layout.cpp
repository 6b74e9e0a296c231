/*
 * Fits the analyzer's screen into a terminal and converts between text rows, terminal lines and
 * pixels. LayOutTerminal or LayOutBelowPicture settles the screen's lines first, then PlaceBelow
 * deals out the lines that are left. The conversions read scale and sharedRow from the layout, so
 * a row that ShareRows picks has to be stored in sharedRow before they are called.
 */
#include "platform/frontend/terminal/terminal_layout.h"

#include <algorithm>
#include <cstdlib>

namespace dsa98 {

namespace {

constexpr int kFirstShared = 13;  // the middle of the plot, a row without text during a sweep

// A cell of any other part counts as text, whatever its byte is.
bool Blank(const TextCell& cell) { return cell.part == CellPart::Single && cell.byte == ' '; }

// How many columns hold text in both rows.
int Collisions(const Screen& screen, int row) {
  int collisions = 0;
  for (int column = 1; column <= kTextColumns; ++column)
    collisions += !Blank(screen.Cell(row, column)) && !Blank(screen.Cell(row + 1, column));
  return collisions;
}

bool RowBlank(const Screen& screen, int row) {
  for (int column = 1; column <= kTextColumns; ++column)
    if (!Blank(screen.Cell(row, column))) return false;
  return true;
}

// Each span ends where the next begins, so rounding leaves no gap: 400 pixels on 75 lines give [0,
// 5), [5, 10), [10, 16).
PixelSpan Even(int index, int total, int cells) {
  return PixelSpan{index * total / cells, (index + 1) * total / cells};
}

}  // namespace

int TerminalLayout::LineOfRow(int row) const {
  if (sharedRow == 0) return (row - 1) * scale + 1;
  return row <= sharedRow ? row : row - 1;
}

int TerminalLayout::RowOfLine(int line) const {
  if (sharedRow == 0) return (line - 1) / scale + 1;
  return line <= sharedRow ? line : line + 1;
}

PixelSpan TerminalLayout::PixelRows(int line) const {
  if (sharedRow == 0) return Even(line - 1, kPixelHeight, kTextRows * scale);
  const int row = RowOfLine(line);
  const int rows = line == sharedRow ? 2 : 1;
  return PixelSpan{(row - 1) * kCellHeight, (row - 1 + rows) * kCellHeight};
}

PixelSpan TerminalLayout::PixelColumns(int column) const { return Even(column - 1, kPixelWidth, screenColumns()); }

bool TerminalFits(int columns, int lines) { return columns >= kMinTerminalColumns && lines >= kMinTerminalLines; }

namespace {

// The readout and the waterfall on the lines below the screen's.
void PlaceBelow(TerminalLayout& layout, int readoutWanted, bool waterfall) {
  const int free = std::max(layout.lines - layout.screenLines, 0);
  layout.readoutLines = std::min(free, std::max(readoutWanted, 0));
  layout.readoutTop = layout.readoutLines > 0 ? layout.screenLines + 1 : 0;
  layout.waterfallTop = layout.waterfallLines = 0;
  if (waterfall && free > layout.readoutLines) {
    layout.waterfallTop = layout.screenLines + layout.readoutLines + 1;
    layout.waterfallLines = free - layout.readoutLines;
  }
}

}  // namespace

TerminalLayout LayOutTerminal(int columns, int lines, int readoutWanted, bool waterfall) {
  TerminalLayout layout;
  layout.columns = columns;
  layout.lines = lines;
  for (int scale = kMaxScale; scale > 1; --scale) {
    // A terminal of 160 x 54 with a readout of 10 lines gets a scale of 2 (50 + 4 lines); with 53
    // lines it stays at 1.
    if (kTextColumns * scale <= columns && kTextRows * scale + std::min(readoutWanted, kScaledReadoutLines) <= lines) {
      layout.scale = scale;
      break;
    }
  }
  layout.screenLines = kTextRows * layout.scale;
  if (lines < kTextRows) {
    layout.sharedRow = kFirstShared;
    layout.screenLines = kTextRows - 1;
  }
  PlaceBelow(layout, readoutWanted, waterfall);
  return layout;
}

TerminalLayout LayOutBelowPicture(int columns, int lines, int pictureLines, int readoutWanted, bool waterfall) {
  TerminalLayout layout;
  layout.columns = columns;
  layout.lines = lines;
  layout.screenLines = pictureLines;
  layout.picture = true;
  PlaceBelow(layout, readoutWanted, waterfall);
  return layout;
}

int ShareRows(const Screen& screen, int previous) {
  if (previous >= 1 && previous < kTextRows && Collisions(screen, previous) == 0) return previous;
  // The pair that collides least; among those, one with a row without text, nearest the middle.
  int best = kFirstShared;
  // One colliding column outweighs all the rest, and the distance, 12 at most, cannot outweigh the
  // 100 for having no blank row. On a tie the row tried first stays.
  auto score = [&screen](int row) {
    const int blank = RowBlank(screen, row) || RowBlank(screen, row + 1) ? 0 : 1;
    return Collisions(screen, row) * 1000 + blank * 100 + std::abs(row - kFirstShared);
  };
  for (int row = 1; row < kTextRows; ++row)
    if (score(row) < score(best)) best = row;
  return best;
}

}  // namespace dsa98
