#include "sweep/trace_drawing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>

#include "console/console.h"
#include "display/graticule.h"
#include "display/status_panel.h"
#include "model/program.h"
#include "runtime/checked_arith.h"
#include "runtime/conversions.h"
#include "sweep/acquisition.h"

namespace dsa98 {

namespace {

constexpr int16_t kLastColumn = 500;
constexpr int16_t kEraseColour = 0;
constexpr int16_t kBarColour = -1;  // the foreground

int16_t BaseRow(const PlotGeometry& g) { return Sub16(g.plotBottom, 3); }

void DrawBar(Program& p, int16_t column, int16_t row) {
  const PlotGeometry& g = p.plot;
  const int16_t x = Add16(g.plotLeft, column);
  p.console.DrawLine(x, BaseRow(g), x, row, kBarColour, LineKind::Segment);
}

// One column of a sequential sweep, right after its acquisition: only these few primitives.
void RedrawColumn(Program& p, int16_t column) {
  const PlotGeometry& g = p.plot;
  Console& console = p.console;
  const int16_t row = BarRow(p, p.trace.at(column));
  const int16_t x = Add16(g.plotLeft, column);
  console.DrawLine(x, g.plotTop, x, g.plotBottom, kEraseColour, LineKind::Segment);
  for (int16_t h = 0; h <= g.lastHLine; ++h) console.SetPixel(x, g.hLineY.at(h), kGraticuleColour);
  for (int16_t v = 0; v <= g.lastVLine; ++v)
    if (g.vLineX.at(v) == x) console.DrawLine(x, g.plotTop, x, g.plotBottom, kGraticuleColour, LineKind::Segment);
  DrawBar(p, column, row);
}

}  // namespace

int16_t BarRow(const Program& p, int16_t value) {
  float t = static_cast<float>(value) * 2.5f;
  t = t / 1024.0f;
  float u = 1.0f - t;
  u = u * static_cast<float>(p.plot.plotHeight);
  u = u / 3.0f;
  u = u + static_cast<float>(p.sweep.bias);
  // A bias far beyond +-24000 would carry the row out of int16; it is held at the limit instead.
  u = std::clamp(u, -32768.0f, 32767.0f);
  int16_t row = RoundToInt16(u);
  if (row > p.plot.plotBottom) row = BaseRow(p.plot);
  return row;
}

// One drawing operation for all the bars; column 0 gets no bar: the left edge stays red from top
// to bottom. The break is looked at before each bar as it comes: when it is found, the bars
// before it are drawn and the break ends the sweep there.
void DrawBars(Program& p) {
  const PlotGeometry& g = p.plot;
  std::array<int16_t, kLastColumn> rows;
  std::size_t count = 0;
  while (count < rows.size() && !p.console.breakFlag().load(std::memory_order_relaxed)) {
    rows[count] = BarRow(p, p.trace.at(count + 1));
    ++count;
  }
  p.console.DrawVerticalSegments(Add16(g.plotLeft, 1), BaseRow(g), std::span(rows.data(), count), kBarColour);
  if (count < rows.size()) p.console.CheckBreak();
}

void SweepBatch(Program& p) {
  BeginSweep(p);
  for (int16_t i = 0; i <= kLastColumn; ++i) {
    p.console.CheckBreak();
    AcquireColumn(p, i);
  }
  ShowStatusPanel(p);
  RedrawGraticuleLines(p);
  DrawBars(p);
}

void SweepSequential(Program& p) {
  BeginSweep(p);
  ShowStatusPanel(p);
  // The rows of the lines computed afresh are those of the table.
  RedrawGraticuleLines(p);
  for (int16_t i = 0; i <= kLastColumn; ++i) {
    p.console.CheckBreak();
    AcquireColumn(p, i);
    RedrawColumn(p, i);
    if (p.sweepObserver) p.sweepObserver->ColumnDrawn(ViewOf(p), i);
  }
}

}  // namespace dsa98
