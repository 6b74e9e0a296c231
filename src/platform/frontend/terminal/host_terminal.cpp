#include "platform/frontend/terminal/host_terminal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/host_help.h"
#include "host/host_readout.h"
#include "model/level_scale.h"

namespace dsa98 {

namespace {

constexpr int kLabels = kScaleDivisions + 1;  // 0 dB to -80 dB, one a graticule line and the bottom edge
constexpr int kLabelColumns = 5;              // "-80dB" in the five columns left of the plot
constexpr int kLabelColour = 7;

int RowOfPixel(int y) { return y / kCellHeight + 1; }
int ColumnOfPixel(int x) { return x / kCellWidth + 1; }

bool BlankCell(const Screen& screen, int row, int column) {
  const TextCell& cell = screen.Cell(row, column);
  return cell.part == CellPart::Single && cell.byte == ' ';
}

// Whether the label's glyph is drawn: a lit pixel in its box left of the plot.
bool LabelDrawn(const Screen& screen, int firstX, int lastX, int top, int bottom) {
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
  if (firstColumn < 1) return;
  for (int i = 0; i < kLabels; ++i) {
    const int y = plot.plotTop + i * plot.plotHeight / (kLabels - 1);
    const int top = y - 4, bottom = y + 6;
    if (row != RowOfPixel(top) && row != RowOfPixel(bottom)) continue;
    if (!LabelDrawn(screen, (firstColumn - 1) * kCellWidth, lastColumn * kCellWidth - 1, top, bottom)) continue;
    bool blank = true;
    for (int c = firstColumn; c <= lastColumn; ++c) blank = blank && BlankCell(screen, row, c);
    if (!blank) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%*ddB", kLabelColumns - 2, -10 * i);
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
    const double top = std::clamp(RowOfLevel(reading.level.dbm, view), static_cast<double>(plot.plotTop), static_cast<double>(plot.plotBottom));
    const int column = ColumnOfPixel(plot.plotLeft + reading.column);
    if (column < 1 || column > kTextColumns) return;
    for (int row = std::max(RowOfPixel(static_cast<int>(std::lround(top))) - 1, RowOfPixel(plot.plotTop));
         row >= RowOfPixel(plot.plotTop); --row) {
      const bool taken = std::any_of(cells.begin(), cells.end(),
                                     [&](const MarkerCell& c) { return c.row == row && c.column == column; });
      if (taken || !BlankCell(screen, row, column)) continue;
      cells.push_back(MarkerCell{row, column, name, colour});
      return;
    }
  };
  if (view.peak) place(*view.peak, 'P', MarkerTextColour(HostColour::Peak));
  for (const ShownMarker& m : view.markers)
    place(m.reading, m.number ? static_cast<char>('1' + *m.number) : kReferenceName[0],
          MarkerTextColour(MarkerColour(m.number)));
  return cells;
}

// The SGR colour of a readout colour.
const char* AnsiOf(HostColour colour) {
  switch (colour) {
    case HostColour::Text: return "37";
    case HostColour::Dim: return "90";
    case HostColour::Warning: return "91";
    case HostColour::Gloss: return "96";
    case HostColour::Entry: return "97";
    case HostColour::Peak: return "33";
    case HostColour::Marker1: return "36";
    case HostColour::Marker2: return "95";
    case HostColour::Marker3: return "92";
    case HostColour::Marker4: return "94";
    case HostColour::ReferenceMarker: return "97";
    case HostColour::MaxHold: return "33";
    case HostColour::MinHold: return "34";
    case HostColour::Average: return "32";
    case HostColour::ReferenceTrace: return "35";
    case HostColour::Progress: return "96";
  }
  return "37";
}

// A line of the readout with its spans in their colours. The spans lie in the ASCII part of a
// line, where a byte is a column.
std::string ColouredLine(const ReadoutLine& line) {
  const std::string base = std::string("\x1b[") + AnsiOf(line.colour) + "m";
  std::string out = base;
  std::size_t at = 0;
  for (const ReadoutSpan& span : line.spans) {
    const auto from = static_cast<std::size_t>(span.column);
    if (from < at || from >= line.text.size()) continue;
    out += line.text.substr(at, from - at);
    out += std::string("\x1b[") + AnsiOf(span.colour) + "m" + line.text.substr(from, span.length) + base;
    at = std::min(line.text.size(), from + static_cast<std::size_t>(span.length));
  }
  return out + line.text.substr(at);
}

std::string HelpRow(const HostView& view, int row) {
  const std::string line = row - 1 < static_cast<int>(view.help.size()) ? view.help[row - 1] : "";
  std::string out = "\x1b[" + std::to_string(row) + ";1H\x1b[0;37;44m" + line;
  out.append(static_cast<std::size_t>(std::max(0, kTextColumns - DisplayWidth(line))), ' ');
  return out + "\x1b[0m";
}

}  // namespace

RowOverride HostRowOverride(const Screen& screen, const HostView& view, int row) {
  RowOverride cells{};
  const PlotGeometry plot = view.plot.plotHeight > 0 ? view.plot : AnalyzerPlot();
  PutLabels(screen, plot, row, cells);
  if (view.layerShown && view.haveSweep)
    for (const MarkerCell& cell : MarkerCells(screen, view, plot))
      if (cell.row == row) cells[cell.column - 1] = CellText{cell.name, cell.colour};
  return cells;
}

std::string ComposeHostTerminalRow(const Screen& screen, const HostView& view, int row) {
  if (view.helpShown) return HelpRow(view, row);
  const RowOverride cells = HostRowOverride(screen, view, row);
  return ComposeTerminalRow(screen, row, &cells);
}

std::vector<std::string> ComposeReadoutRows(const HostView& view, const Screen& screen, int firstRow, int rows) {
  const std::vector<ReadoutLine> lines = LinesForRows(ReadoutOf(view, &screen), rows);
  std::vector<std::string> out;
  for (int n = 0; n < rows; ++n) {
    std::string text = "\x1b[" + std::to_string(firstRow + n) + ";1H\x1b[0;40m\x1b[80X";
    if (n < static_cast<int>(lines.size())) text += ColouredLine(lines[n]);
    out.push_back(text + "\x1b[0m");
  }
  return out;
}

}  // namespace dsa98
