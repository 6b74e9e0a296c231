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
constexpr int kPeakTextColour = 6;            // yellow
constexpr int kMarkerTextColour = 5;          // cyan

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

// A marker's letter in the cell above the top of its bar, where that cell is blank.
void PutMarker(const Screen& screen, const PlotGeometry& plot, const MarkerReading& reading, char letter, int colour,
               int row, RowOverride& cells) {
  const double top = std::clamp(RowOfLevel(reading.level.db, plot), static_cast<double>(plot.plotTop), static_cast<double>(plot.plotBottom));
  const int markerRow = std::max(RowOfPixel(static_cast<int>(std::lround(top))) - 1, RowOfPixel(plot.plotTop));
  if (row != markerRow) return;
  const int column = ColumnOfPixel(plot.plotLeft + reading.column);
  if (column < 1 || column > kTextColumns || !BlankCell(screen, row, column)) return;
  cells[column - 1] = CellText{letter, colour};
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
  if (view.layerShown && view.haveSweep) {
    if (view.peak) PutMarker(screen, plot, *view.peak, 'P', kPeakTextColour, row, cells);
    if (view.marker) PutMarker(screen, plot, *view.marker, 'M', kMarkerTextColour, row, cells);
  }
  return cells;
}

std::string ComposeHostTerminalRow(const Screen& screen, const HostView& view, int row) {
  if (view.helpShown) return HelpRow(view, row);
  const RowOverride cells = HostRowOverride(screen, view, row);
  return ComposeTerminalRow(screen, row, &cells);
}

std::string ComposeReadoutRow(const HostView& view, int line, int row) {
  static constexpr const char* kColours[kReadoutLines] = {"33", "36", "37", "37"};
  const std::vector<std::string> lines = ReadoutLines(view);
  std::string out = "\x1b[" + std::to_string(row) + ";1H\x1b[0;40m\x1b[80X\x1b[";
  out += kColours[std::clamp(line, 0, kReadoutLines - 1)];
  out += 'm';
  if (line >= 0 && line < static_cast<int>(lines.size())) out += lines[line];
  return out + "\x1b[0m";
}

}  // namespace dsa98
