#include "sweep/trace_drawing.h"

#include <array>
#include <span>

#include "console/console.h"
#include "display/graticule.h"
#include "display/status_panel.h"
#include "model/level_scale.h"
#include "model/analyzer_state.h"
#include "model/trace.h"
#include "runtime/checked_arith.h"
#include "sweep/acquisition.h"
#include "sweep/sweep_run.h"

namespace dsa98 {

namespace {

constexpr int16_t kEraseColour = 0;
constexpr int16_t kBarColour = -1;  // the foreground

void DrawBar(Console& console, const PlotGeometry& g, int16_t column, int16_t row) {
  const int16_t x = Add16(g.plotLeft, column);
  console.DrawLine(x, BaseRow(g), x, row, kBarColour, LineKind::Segment);
}

// One column of a sequential sweep, right after its acquisition: only these few primitives.
void RedrawColumn(Console& console, const AnalyzerState& a, int16_t column) {
  const PlotGeometry& g = a.plot;
  const int16_t row = BarRow(a.trace.at(column), a.sweep.bias, g);
  const int16_t x = Add16(g.plotLeft, column);
  console.DrawLine(x, g.plotTop, x, g.plotBottom, kEraseColour, LineKind::Segment);
  for (int16_t h = 0; h <= g.lastHLine; ++h) console.SetPixel(x, g.hLineY.at(h), kGraticuleColour);
  for (int16_t v = 0; v <= g.lastVLine; ++v)
    if (g.vLineX.at(v) == x) console.DrawLine(x, g.plotTop, x, g.plotBottom, kGraticuleColour, LineKind::Segment);
  DrawBar(console, g, column, row);
}

}  // namespace

int16_t BaseRow(const PlotGeometry& plot) { return Sub16(plot.plotBottom, 3); }

// The row on the level scale; one below the plot is drawn as the base row alone.
int16_t BarRow(int16_t value, int16_t bias, const PlotGeometry& plot) {
  int16_t row = ScaleRowOf(value, bias, plot.plotHeight).rounded;
  if (row > plot.plotBottom) row = BaseRow(plot);
  return row;
}

// One drawing operation for all the bars; column 0 gets no bar: the left edge stays red from top
// to bottom. The break is looked at before each bar as it comes: when it is found, the bars
// before it are drawn and the break ends the sweep there.
void DrawBars(Console& console, const AnalyzerState& a) {
  const PlotGeometry& g = a.plot;
  std::array<int16_t, kLastColumn> rows;
  std::size_t count = 0;
  while (count < rows.size() && !console.stop().Requested()) {
    rows[count] = BarRow(a.trace.at(count + 1), a.sweep.bias, g);
    ++count;
  }
  console.DrawVerticalSegments(Add16(g.plotLeft, 1), BaseRow(g), std::span(rows.data(), count), kBarColour);
  if (count < rows.size()) console.CheckBreak();
}

void SweepBatch(SweepRun& run) {
  Console& console = run.console;
  AnalyzerState& a = run.state;
  BeginSweep(run);
  for (int16_t i = 0; i <= kLastColumn; ++i) {
    console.CheckBreak();
    AcquireColumn(run, i);
  }
  ShowStatusPanel(console, run.caches.panelNumbers, a.sweep);
  RedrawGraticuleLines(console, a.plot);
  DrawBars(console, a);
}

void SweepSequential(SweepRun& run) {
  Console& console = run.console;
  AnalyzerState& a = run.state;
  BeginSweep(run);
  ShowStatusPanel(console, run.caches.panelNumbers, a.sweep);
  // The rows of the lines computed afresh are those of the table.
  RedrawGraticuleLines(console, a.plot);
  for (int16_t i = 0; i <= kLastColumn; ++i) {
    console.CheckBreak();
    AcquireColumn(run, i);
    RedrawColumn(console, a, i);
    if (run.observer) run.observer->ColumnDrawn(ViewOf(a), i);
  }
}

}  // namespace dsa98
