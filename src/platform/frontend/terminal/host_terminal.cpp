/*
 * Turns the analyzer's screen and the host layer into what a terminal shows: override cells and
 * text for the graticule labels and marker names, the help, readout and waterfall lines, and the
 * way back from a terminal cell to a plot column. Positions start as pixels of the analyzer's
 * screen and are converted either to its own text rows and columns or, through a TerminalLayout,
 * to the terminal's lines and columns, both counted from 1. The functions keep no state between
 * calls; they return strings and cells or change the picture or lines they are given. The
 * terminal's capabilities decide whether escapes, colours and characters beyond ASCII are written.
 */
#include "platform/frontend/terminal/host_terminal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/host_help.h"
#include "host/host_picture.h"
#include "host/host_readout.h"
#include "model/level_scale.h"
#include "render/renderer.h"
#include "runtime/utf8.h"

namespace dsa98 {

namespace {

constexpr int kLabels = kScaleDivisions + 1;  // 0 dB to -80 dB, one a graticule line and the bottom edge
constexpr int kLabelColumns = 5;              // "-80dB" in the five columns left of the plot
constexpr int kLabelColour = 7;

// The division truncates toward zero, so a pixel less than a cell above the screen still gives row
// 1.
int RowOfPixel(int y) { return y / kCellHeight + 1; }
int ColumnOfPixel(int x) { return x / kCellWidth + 1; }

// A cell that is part of anything but a single character counts as filled, whatever its byte.
bool BlankCell(const Screen& screen, int row, int column) {
  const TextCell& cell = screen.Cell(row, column);
  return cell.part == CellPart::Single && cell.byte == ' ';
}

// A view whose plot has no height yet gets the analyzer's standard plot, so the code below has a
// usable geometry.
PlotGeometry PlotOf(const HostView& view) { return view.plot.plotHeight > 0 ? view.plot : AnalyzerPlot(); }

// Whether the label's glyph is drawn: a lit pixel in its box left of the plot.
bool LabelDrawn(const Screen& screen, int firstX, int lastX, int top, int bottom) {
  // The box is clipped to the screen first, as a label near the edge may reach beyond it; a box
  // wholly outside counts as not drawn.
  for (int y = std::max(top, 0); y <= std::min(bottom, kPixelHeight - 1); ++y)
    for (int x = std::max(firstX, 0); x <= std::min(lastX, kPixelWidth - 1); ++x)
      if (screen.Pixel(x, y) != 0) return true;
  return false;
}

// The labels of the graticule: each glyph (4 cells of 7 x 11 pixels, its base row 6 below its
// line) becomes the text of its value in the five columns left of the plot, on the row holding
// most of it, the other row it touches blanked.
void PutLabels(const Screen& screen, const PlotGeometry& plot, int row, RowOverride& cells) {
  const int lastColumn = ColumnOfPixel(plot.plotLeft - 1);
  const int firstColumn = lastColumn - kLabelColumns + 1;
  // Without five whole columns left of the plot, no label is replaced and the glyphs stay as
  // pixels.
  if (firstColumn < 1) return;
  for (int i = 0; i < kLabels; ++i) {
    const int y = plot.plotTop + i * plot.plotHeight / (kLabels - 1);
    const int top = y - 4, bottom = y + 6;
    if (row != RowOfPixel(top) && row != RowOfPixel(bottom)) continue;
    if (!LabelDrawn(screen, (firstColumn - 1) * kCellWidth, lastColumn * kCellWidth - 1, top, bottom)) continue;
    bool blank = true;
    for (int c = firstColumn; c <= lastColumn; ++c) blank = blank && BlankCell(screen, row, c);
    // Text the analyzer itself has put in these columns wins over the label.
    if (!blank) continue;
    char text[16];
    // Padded to five characters, so the index below stays inside the text: "  0dB" for the first
    // label, "-80dB" for the last.
    std::snprintf(text, sizeof text, "%*ddB", kLabelColumns - 2, -10 * i);
    // y + 1 is the middle of the 11 pixels from y - 4 to y + 6, so its row holds most of the
    // glyph.
    const bool mainRow = row == RowOfPixel(y + 1);
    for (int c = firstColumn; c <= lastColumn; ++c)
      cells[c - 1] = CellText{mainRow ? text[c - firstColumn] : ' ', kLabelColour};
  }
}

// The PC-98 colour of a marker's name over the plot.
int MarkerTextColour(HostColour colour) {
  switch (colour) {
    case HostColour::Peak: return 6;     // yellow
    case HostColour::Marker1: return 5;  // cyan
    case HostColour::Marker2: return 3;  // magenta
    case HostColour::Marker3: return 4;  // green
    default: return 7;
  }
}

struct MarkerCell {
  int row = 0, column = 0;
  char name = ' ';
  int colour = 7;
};

// Each marker's name in the cell above the top of its bar; where that cell is not blank or holds
// another name, the one above it, up to the plot's top row.
std::vector<MarkerCell> MarkerCells(const Screen& screen, const HostView& view, const PlotGeometry& plot) {
  std::vector<MarkerCell> cells;
  auto place = [&](const MarkerReading& reading, char name, int colour) {
    if (reading.column < 0 || reading.column > kLastColumn) return;
    // A level off the scale is treated as a bar ending at the plot's edge, so its marker is still
    // named.
    const double top = std::clamp(RowOfLevel(reading.level.dbm, view), static_cast<double>(plot.plotTop), static_cast<double>(plot.plotBottom));
    const int column = ColumnOfPixel(plot.plotLeft + reading.column);
    if (column < 1 || column > kTextColumns) return;
    // For a bar top in row 10 this tries row 9, then 8 and so on. A bar reaching the plot's top
    // row has its name in that row itself; if no cell is free up to there, the marker gets no name
    // here.
    for (int row = std::max(RowOfPixel(static_cast<int>(std::lround(top))) - 1, RowOfPixel(plot.plotTop));
         row >= RowOfPixel(plot.plotTop); --row) {
      const bool taken = std::any_of(cells.begin(), cells.end(),
                                     [&](const MarkerCell& c) { return c.row == row && c.column == column; });
      if (taken || !BlankCell(screen, row, column)) continue;
      cells.push_back(MarkerCell{row, column, name, colour});
      return;
    }
  };
  // The order is a priority: the peak takes its cell first, and later markers in the same column
  // move up past the names already placed.
  if (view.peak) place(*view.peak, 'P', MarkerTextColour(HostColour::Peak));
  for (const ShownMarker& m : view.markers)
    place(m.reading, m.number ? static_cast<char>('1' + *m.number) : kReferenceName[0],
          MarkerTextColour(MarkerColour(m.number)));
  return cells;
}

// Text for a terminal that is not UTF-8: a '?' for each column of a character that is not ASCII.
std::string AsciiText(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // At least 1, so that the loop moves on whatever the byte is.
    const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(byte), 1);
    if (byte < 0x80) {
      // Control characters, ESC among them, become '?' too, so the text cannot move the cursor or
      // change colours.
      out += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
    } else {
      out.append(static_cast<std::size_t>(std::max(DisplayWidth(std::string(utf8.substr(i, length))), 1)), '?');
    }
    i += length;
  }
  return out;
}

std::string Shown(std::string_view utf8, const TerminalCapabilities& caps) {
  return caps.utf8 ? std::string(utf8) : AsciiText(utf8);
}

// The attributes begin with a semicolon, as they follow the reset in the same sequence: row 3 with
// ";40" gives ESC[3;1H ESC[0;40m. Without colours just the reset is left.
std::string LineStart(int row, const TerminalCapabilities& caps, const char* attributes) {
  if (!caps.cursorAddressing) return {};
  std::string out = "\x1b[" + std::to_string(row) + ";1H\x1b[0";
  if (caps.colours != ColourDepth::None) out += attributes;
  return out + "m";
}

std::string LineEnd(const TerminalCapabilities& caps) { return caps.cursorAddressing ? "\x1b[0m" : ""; }

std::string BackgroundCode(Rgb colour, ColourDepth depth) {
  std::string code = ForegroundCode(colour, depth);
  // Relies on the foreground code beginning with 3: 37 becomes 47, and 38;5;n becomes 48;5;n.
  if (!code.empty()) code[0] = '4';
  return code;
}

// A readout line's characters, each part in its colour: the spans in theirs (they count display
// columns), the rest in the line's.
std::string ColouredText(const ReadoutLine& line, const TerminalCapabilities& caps) {
  std::string out, current;
  int column = 0;
  for (std::size_t i = 0; i < line.text.size();) {
    const auto lead = static_cast<unsigned char>(line.text[i]);
    // Cut to what is left of the text, so a sequence broken off at the end does not run past it. i
    // counts bytes while column counts display columns, which is what the spans are measured in.
    const std::size_t length = std::min(std::max<std::size_t>(Utf8SequenceLength(lead), 1), line.text.size() - i);
    const std::string_view character = std::string_view(line.text).substr(i, length);
    HostColour colour = line.colour;
    for (const ReadoutSpan& span : line.spans)
      if (column >= span.column && column < span.column + span.length) colour = span.colour;
    // An escape is written just where the colour changes; an empty code equals the starting value
    // and writes none.
    if (std::string code = ForegroundCode(RgbOf(colour), caps.colours); code != current) {
      out += "\x1b[" + code + "m";
      current = std::move(code);
    }
    out += Shown(character, caps);
    column += DisplayWidth(character);
    i += length;
  }
  return out;
}

}  // namespace

void PaintHostPlane(const Screen& screen, const HostView& view, RgbImage& picture) {
  PaintPlane(screen, picture);
  if (!view.helpShown) {
    DrawHostOverlay(view, picture);
  } else {
    // The help is written as text by ComposeHelpLine, so the picture gets the layer as it looks
    // with the help off. The view is const, hence the copy.
    HostView shown = view;
    shown.helpShown = false;
    DrawHostOverlay(shown, picture);
  }
}

RgbImage HostPlanePicture(const Screen& screen, const HostView& view) {
  RgbImage picture(kPixelWidth, kPixelHeight);
  PaintHostPlane(screen, view, picture);
  return picture;
}

RowOverride HostRowOverride(const Screen& screen, const HostView& view, int row) {
  RowOverride cells{};
  const PlotGeometry plot = PlotOf(view);
  PutLabels(screen, plot, row, cells);
  // Every marker is placed on each call though one row is kept, since a marker's cell depends on
  // those placed before it. Markers come after the labels and would replace them in a shared cell.
  if (view.layerShown && view.haveSweep)
    for (const MarkerCell& cell : MarkerCells(screen, view, plot))
      if (cell.row == row) cells[cell.column - 1] = CellText{cell.name, cell.colour};
  return cells;
}

ScreenOverride HostScreenOverride(const Screen& screen, const HostView& view) {
  ScreenOverride cells{};
  for (int row = 1; row <= kTextRows; ++row) cells[row - 1] = HostRowOverride(screen, view, row);
  return cells;
}

namespace {

// The line and column (1-based) of the screen's cell over a pixel.
int LineOfPixel(const TerminalLayout& layout, int y) {
  // Finds the first line whose pixels end below y; a y past the last line gives the last line, so
  // the result can index the lines directly.
  for (int line = 1; line <= layout.screenLines; ++line)
    if (y < layout.PixelRows(line).end) return line;
  return layout.screenLines;
}
int ColumnOfPixelIn(const TerminalLayout& layout, int x) {
  return std::clamp(x * layout.screenColumns() / kPixelWidth + 1, 1, layout.screenColumns());
}

// Blanks the cells over the pixels [x0, x1] x [y0, y1] and writes the text from `column` on.
void Replace(const TerminalLayout& layout, std::vector<TerminalLine>& lines, int x0, int y0, int x1, int y1, int line,
             int column, std::string_view text, Rgb colour) {
  // The box is clipped to the screen, but `line` is not checked: it must be one of the screen's
  // lines, as LineOfPixel returns. The text takes a cell for each byte, so it has to be ASCII;
  // characters falling outside the columns are dropped.
  for (int l = LineOfPixel(layout, std::max(y0, 0)); l <= LineOfPixel(layout, std::min(y1, kPixelHeight - 1)); ++l)
    for (int c = ColumnOfPixelIn(layout, std::max(x0, 0)); c <= ColumnOfPixelIn(layout, std::min(x1, kPixelWidth - 1)); ++c)
      lines[l - 1][c - 1] = TerminalCell{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int at = column + static_cast<int>(i);
    if (at >= 1 && at <= layout.screenColumns())
      lines[line - 1][at - 1] = TerminalCell{std::string(1, text[i]), colour, true};
  }
}

}  // namespace

void PutHostText(const Screen& screen, const HostView& view, const TerminalLayout& layout,
                 std::vector<TerminalLine>& lines) {
  // Works on lines already composed, whose cells it overwrites, and leaves them untouched at
  // scales outside 2 to kMaxScale - 1 or under the help.
  if (layout.scale < 2 || layout.scale >= kMaxScale || view.helpShown) return;
  const PlotGeometry plot = PlotOf(view);
  const int firstX = plot.plotLeft - kLabelColumns * kCellWidth, lastX = plot.plotLeft - 1;
  const int lastTextColumn = ColumnOfPixel(lastX);
  for (int i = 0; i < kLabels; ++i) {
    const int y = plot.plotTop + i * plot.plotHeight / (kLabels - 1);
    if (!LabelDrawn(screen, firstX, lastX, y - 4, y + 6)) continue;
    bool blank = true;
    // Both rows the glyph touches must be blank here, because one terminal line need not match one
    // text row and the box is replaced as a whole.
    for (int row : {RowOfPixel(y - 4), RowOfPixel(y + 6)})
      for (int c = ColumnOfPixel(firstX); c <= lastTextColumn; ++c) blank = blank && BlankCell(screen, row, c);
    if (!blank) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%ddB", -10 * i);
    // The label ends one column before the last one left of the plot: with end at 20, "-80dB"
    // fills columns 15 to 19 and 20 stays blank.
    const int end = ColumnOfPixelIn(layout, lastX);
    Replace(layout, lines, firstX, y - 4, lastX, y + 6, LineOfPixel(layout, y + 1), end - static_cast<int>(std::strlen(text)),
            text, PaletteColour(kLabelColour));
  }
  // Each marker's name where the layer's picture puts it, above the tip of its triangle.
  for (const MarkerLabel& label : MarkerLabels(view)) {
    const int right = label.x + label.width - 1, bottom = label.y + label.height - 1;
    // The text starts in the cell over the label's centre and runs right from there.
    Replace(layout, lines, label.x, label.y, right, bottom, LineOfPixel(layout, label.y + label.height / 2),
            ColumnOfPixelIn(layout, label.x + label.width / 2), label.text, RgbOf(label.colour));
  }
}

std::string ComposeHostTerminalRow(const Screen& screen, const HostView& view, int row) {
  if (view.helpShown) return ComposeHelpLine(view, row, kTextColumns);
  const RgbImage plane = HostPlanePicture(screen, view);
  const TerminalLayout layout = LayOutTerminal(kTextColumns, kTextRows, 0, false);
  const ScreenOverride cells = HostScreenOverride(screen, view);
  const TerminalCapabilities caps;
  // The whole screen is composed to take one line from it, so row counts from 1 within those
  // lines, and asking row by row repeats the whole work each time.
  return EncodeLine(ComposeScreenLines(screen, &plane, layout, caps, &cells)[row - 1], row, caps);
}

std::string ComposeHelpLine(const HostView& view, int line, int width, const TerminalCapabilities& caps) {
  // Lines past the end of the help are empty but still padded below, so the panel's background
  // covers them.
  const std::string text = Shown(line - 1 < static_cast<int>(view.help.size()) ? view.help[line - 1] : "", caps);
  std::string out = LineStart(line, caps, ";37;44") + text;
  // Padded by display width, not bytes, so wide characters do not push the background past the
  // edge. Longer text is not cut.
  if (caps.cursorAddressing) out.append(static_cast<std::size_t>(std::max(0, width - DisplayWidth(text))), ' ');
  return out + LineEnd(caps);
}

std::string ComposeReadoutRow(const ReadoutLine& line, int row, const TerminalCapabilities& caps) {
  if (!caps.cursorAddressing) {
    const std::string text = Shown(line.text, caps);
    // For a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // ESC[80X erases 80 cells without moving the cursor, so nothing of a longer earlier line remains
  // after the new text.
  return LineStart(row, caps, ";40") + "\x1b[80X" + ColouredText(line, caps) + LineEnd(caps);
}

std::vector<std::string> ComposeReadoutRows(const Readout& readout, int firstRow, int rows,
                                            const TerminalCapabilities& caps) {
  const std::vector<ReadoutLine> lines = LinesForRows(readout, rows);
  std::vector<std::string> out;
  // Rows beyond the readout's lines are composed empty, so the caller gets exactly `rows` strings
  // and old text there is erased.
  for (int n = 0; n < rows; ++n)
    out.push_back(ComposeReadoutRow(n < static_cast<int>(lines.size()) ? lines[n] : ReadoutLine{}, firstRow + n, caps));
  return out;
}

int SweepsPerWaterfallLine(const TerminalCapabilities& caps) {
  // Two sweeps share a line through the half block, which needs UTF-8 for the character and
  // colours to tell its halves apart.
  return caps.utf8 && caps.colours != ColourDepth::None ? 2 : 1;
}

std::string ComposeWaterfallLine(const HostView& view, const TerminalLayout& layout, int index, int row,
                                 const TerminalCapabilities& caps) {
  const PlotGeometry plot = PlotOf(view);
  const int perLine = SweepsPerWaterfallLine(caps);
  auto codeAt = [&](int sweep, int column) -> uint8_t {
    if (sweep >= static_cast<int>(view.waterfallRows.size())) return 0;
    const PixelSpan span = layout.PixelColumns(column);
    uint8_t code = 0;
    for (int x = span.begin; x < span.end; ++x) {
      const int i = x - plot.plotLeft;
      // The strongest value among the pixels a column covers is kept, so a narrow peak does not
      // vanish when columns are wide.
      if (i >= 0 && i < kColumns) code = std::max(code, view.waterfallRows[static_cast<std::size_t>(sweep)][i]);
    }
    return code;
  };
  std::string out = LineStart(row, caps, ";40");
  if (caps.cursorAddressing) out += "\x1b[" + std::to_string(layout.columns) + "X";
  const std::string label = index == 0 ? "Waterfall" : index == 1 ? "new on top" : "";
  std::string current;
  for (int column = 1; column <= layout.screenColumns(); ++column) {
    // A label character is written only where its column ends left of the plot; from there on the
    // label is cut and the sweeps are drawn.
    if (column <= static_cast<int>(label.size()) && layout.PixelColumns(column).end <= plot.plotLeft) {
      if (current != "37" && caps.colours != ColourDepth::None && caps.cursorAddressing) {
        out += "\x1b[0;40;37m";
        current = "37";
      }
      out += label[static_cast<std::size_t>(column - 1)];
      continue;
    }
    const uint8_t upper = codeAt(index * perLine, column);
    if (perLine == 1) {
      static constexpr std::string_view kShades = " .:-=+*#%@";
      // Values 1 to 255 spread over the nine visible shades: 1 gives '.', 128 gives 1 + 127 * 8 /
      // 254 = 5, a '+', and 255 gives '@'. The blank is kept for 0, so even the weakest value
      // shows.
      out += upper == 0 ? ' ' : kShades[1 + (upper - 1) * (kShades.size() - 2) / 254];
      continue;
    }
    const uint8_t lower = codeAt(index * perLine + 1, column);
    if (upper == 0 && lower == 0) {
      if (!current.empty()) out += "\x1b[0;40m";
      // Forgetting the code makes the next filled cell write its colours again after the reset.
      current.clear();
      out += ' ';
      continue;
    }
    std::string code = ForegroundCode(WaterfallColour(upper), caps.colours) + ";" +
                       BackgroundCode(WaterfallColour(lower), caps.colours);
    if (code != current) {
      out += "\x1b[" + code + "m";
      current = std::move(code);
    }
    out += "\xE2\x96\x80";  // U+2580, the upper half block
  }
  if (!caps.cursorAddressing) return out.substr(0, out.find_last_not_of(' ') + 1);
  return out + LineEnd(caps);
}

std::optional<int> PlotColumnAt(const TerminalLayout& layout, const PlotGeometry& plot, int column, int line,
                                int cellWidth, int cellHeight) {
  int x = 0, y = 0;
  bool waterfall = layout.waterfallLines > 0 && line >= layout.waterfallTop &&
                   line < layout.waterfallTop + layout.waterfallLines;
  if (cellWidth > 0 && cellHeight > 0) {
    // With the cell size known, the terminal's pixels are taken one to one as the screen's, and
    // the cell's middle counts: column 11 of width 8 gives 84.
    x = (column - 1) * cellWidth + cellWidth / 2;
    y = (line - 1) * cellHeight + cellHeight / 2;
    if (y >= kPixelHeight && !waterfall) return std::nullopt;
  } else {
    if (column < 1 || column > layout.screenColumns()) return std::nullopt;
    const PixelSpan xs = layout.PixelColumns(column);
    // Otherwise the layout tells which pixels the cell covers: 80 up to but not including 88 gives
    // 83.
    x = (xs.begin + xs.end - 1) / 2;
    if (!waterfall) {
      if (line < 1 || line > layout.screenLines) return std::nullopt;
      const PixelSpan ys = layout.PixelRows(line);
      y = (ys.begin + ys.end - 1) / 2;
    }
  }
  // In the waterfall the line does not matter, since the lines there share the plot's columns;
  // elsewhere the point has to lie within the plot's height.
  if (!waterfall && (y < plot.plotTop || y > plot.plotBottom)) return std::nullopt;
  const int plotColumn = x - plot.plotLeft;
  if (plotColumn < 0 || plotColumn >= kColumns) return std::nullopt;
  return plotColumn;
}

}  // namespace dsa98
