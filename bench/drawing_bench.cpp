// Drawing one sweep with its trace already measured: batch (panel, graticule, 500 bars) and
// sequential (the per-column work of 501 columns).
#include <benchmark/benchmark.h>

#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/operator.h"
#include "display/graticule.h"
#include "display/status_panel.h"
#include "model/analyzer_state.h"
#include "runtime/number_text_memo.h"
#include "sweep/trace_drawing.h"

namespace dsa98 {
namespace {

class NoOperator : public Operator {
 public:
  void BeginTurn(Turn) override {}
  void AwaitKeys(Turn) override {}
  void Present(const Screen&) override {}
};

class FixedClock : public Clock {
 public:
  float SecondsSinceMidnight() override { return 0; }
  void BeginPasses() override {}
  void Pass() override {}
  int64_t Nanoseconds() override { return 0; }
  bool IsReal() const override { return false; }
};

struct Bench {
  Bench() {
    InitDisplayTables(a.plot, a.glyphRows);
    DrawGraticule(console, a.plot, a.glyphRows);
    console.SetClip(kPlotLeft, kPlotTop, kPlotRight, kPlotBottom);
    SweepSettings& s = a.sweep;
    s.stepMultiple = 4, s.stepMHz = 0.1f, s.stepCount = 500, s.spanMHz = 50, s.bias = 150;
    s.attUv = 10, s.attCs = 20, s.pllStartWord = 59000, s.startMHz = 75, s.centerMHz = 100, s.stopMHz = 125;
    for (int i = 0; i <= kLastColumn; ++i) a.trace[i] = static_cast<int16_t>(4 * ((i * 37) % 1024));
  }
  KeyBuffer keys;
  NoOperator frontEnd;
  FixedClock clock;
  Console console{keys, frontEnd, clock};
  AnalyzerState a;
  NumberTextMemo panelNumbers;
};

// What SweepBatch draws once the 501 columns are measured.
void BatchDrawing(benchmark::State& state, Bench& b) {
  AnalyzerState& a = b.a;
  a.sweep.sweepMode = SweepMode::Batch;
  for (auto _ : state) {
    ShowStatusPanel(b.console, b.panelNumbers, a.sweep);
    for (int16_t v = 0; v <= a.plot.lastVLine; ++v)
      b.console.DrawLine(a.plot.vLineX[v], kPlotTop, a.plot.vLineX[v], kPlotBottom, 2, LineKind::FilledBox);
    for (int16_t h = 0; h <= a.plot.lastHLine; ++h)
      b.console.DrawLine(kPlotLeft, a.plot.hLineY[h], kPlotRight, a.plot.hLineY[h], 2, LineKind::Segment);
    DrawBars(b.console, a);
    benchmark::ClobberMemory();
  }
}

// Bars of every height, most of them up to the top edge.
void BM_BatchDrawing(benchmark::State& state) {
  Bench b;
  BatchDrawing(state, b);
}
BENCHMARK(BM_BatchDrawing)->Unit(benchmark::kMicrosecond);

// The trace of a sweep of the noise floor with the shipped BASE.DAT (values about 600 to 650 with
// the display offset 400): bars of 17 to 22 pixels, what the whole program draws most of the time.
void BM_BatchDrawingAtNoiseFloor(benchmark::State& state) {
  Bench b;
  b.a.sweep.bias = 400;
  for (int i = 0; i <= kLastColumn; ++i) b.a.trace[i] = static_cast<int16_t>(600 + (i * 37) % 50);
  BatchDrawing(state, b);
}
BENCHMARK(BM_BatchDrawingAtNoiseFloor)->Unit(benchmark::kMicrosecond);

// What SweepSequential draws between the acquisitions of its 501 columns.
void BM_SequentialDrawing(benchmark::State& state) {
  Bench b;
  const AnalyzerState& a = b.a;
  const PlotGeometry& g = a.plot;
  for (auto _ : state) {
    for (int16_t i = 0; i <= kLastColumn; ++i) {
      const int16_t row = BarRow(a.trace[i], a.sweep.bias, g);
      const int16_t x = static_cast<int16_t>(g.plotLeft + i);
      b.console.DrawLine(x, g.plotTop, x, g.plotBottom, 0, LineKind::Segment);
      for (int16_t h = 0; h <= g.lastHLine; ++h) b.console.SetPixel(x, g.hLineY[h], 2);
      for (int16_t v = 0; v <= g.lastVLine; ++v)
        if (g.vLineX[v] == x) b.console.DrawLine(x, g.plotTop, x, g.plotBottom, 2, LineKind::Segment);
      b.console.DrawLine(x, BaseRow(g), x, row, -1, LineKind::Segment);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SequentialDrawing)->Unit(benchmark::kMicrosecond);

// The pieces of the batch drawing: the clear of the plot box and text rows 1-24, the graticule
// lines, the 500 bars, and the panel with its clear.
void BM_PlotClear(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.console.ClearScreen();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlotClear)->Unit(benchmark::kMicrosecond);

void BM_GraticuleLines(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    RedrawGraticuleLines(b.console, b.a.plot);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GraticuleLines)->Unit(benchmark::kMicrosecond);

void BM_Bars(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    DrawBars(b.console, b.a);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Bars)->Unit(benchmark::kMicrosecond);

void BM_StatusPanelBatch(benchmark::State& state) {
  Bench b;
  b.a.sweep.sweepMode = SweepMode::Batch;
  for (auto _ : state) ShowStatusPanel(b.console, b.panelNumbers, b.a.sweep);
}
BENCHMARK(BM_StatusPanelBatch)->Unit(benchmark::kMicrosecond);

// The status panel alone, as written before every sequential sweep.
void BM_StatusPanelSequential(benchmark::State& state) {
  Bench b;
  b.a.sweep.sweepMode = SweepMode::Sequential;
  for (auto _ : state) ShowStatusPanel(b.console, b.panelNumbers, b.a.sweep);
}
BENCHMARK(BM_StatusPanelSequential)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dsa98

BENCHMARK_MAIN();
