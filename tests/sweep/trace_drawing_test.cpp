#include "sweep/trace_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <tuple>

#include "console/console.h"
#include "display/graticule.h"
#include "link/ports.h"
#include "model/analyzer_state.h"
#include "model/level_model.h"
#include "model/level_scale.h"
#include "model/plot_geometry.h"
#include "support/case_names.h"
#include "support/sweep_rig.h"
#include "support/planes.h"
#include "runtime/sjis_literal.h"
#include "sweep/sweep_run.h"

namespace dsa98 {
namespace {

using testing::SweepRig;
using testing::Plane;

struct BarRowCase {
  int16_t bias;
  int16_t value;
  int16_t row;
};

class BarRowTable : public ::testing::TestWithParam<BarRowCase> {};

TEST_P(BarRowTable, RowOfTheBarTop) {
  AnalyzerState a;
  InitDisplayTables(a.plot, a.glyphRows);
  EXPECT_EQ(BarRow(GetParam().value, GetParam().bias, a.plot), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Values, BarRowTable,
    ::testing::Values(BarRowCase{0, 0, 107}, BarRowCase{0, 400, 2},  // 2.5 rounds to even
                      BarRowCase{0, 410, 0}, BarRowCase{263, 0, 370}, BarRowCase{264, 0, 367},
                      BarRowCase{300, 200, 355}, BarRowCase{300, 1024, 140}, BarRowCase{300, 4092, -659},
                      BarRowCase{300, -4000, 367}, BarRowCase{-24000, 32767, -32426},
                      BarRowCase{24000, -32768, 367},
                      // Beyond +-24000 the row is held within int16 instead of overflowing.
                      BarRowCase{32767, -32768, 367}, BarRowCase{-32768, 32767, -32768}),
    [](const auto& info) {
      return "Bias" + testing::NumberName(info.param.bias) + "_Value" + testing::NumberName(info.param.value);
    });

// The bar ends where the level model puts the value: the level at the input that the model gives
// for it (what the host layer shows, in dBm, whatever the display offset and the attenuator) lies
// on the bar's row on the scale as it stands, the same row but where the row is half-way between
// two and the arithmetic of the two ways may fall either side; a value the scale puts below the
// plot reads below the bottom edge and its bar is the base row alone. Over plots of other heights
// too, biases out to the int16 limits and attenuators away from BASE.DAT's.
struct ScalePlot {
  const char* name;
  int16_t top, bottom;
};

class BarRowOnTheScale : public ::testing::TestWithParam<std::tuple<int16_t, int16_t, ScalePlot, int16_t>> {};

TEST_P(BarRowOnTheScale, TheLevelModelsRowIsTheBarsRow) {
  const auto [value, bias, box, attenuator] = GetParam();
  PlotGeometry plot = PlotBox();
  plot.plotTop = box.top, plot.plotBottom = box.bottom, plot.plotHeight = static_cast<int16_t>(box.bottom - box.top);
  const LevelModel model(LevelReference{400, 20, 10}, LevelCalibration{1.0, 0}, plot);
  SweepSettings at{};
  at.bias = bias;
  at.attCs = 20;
  at.attUv = static_cast<int16_t>(10 + attenuator);
  const int16_t bar = BarRow(value, bias, plot);
  const double dbm = model.LevelOf(value, at).dbm;
  const double levelRow = model.RowOf(dbm, at);
  // Far from BASE.DAT's offset the single-precision row of the drawing is a few thousandths off.
  constexpr double kRowsApart = 4e-3;
  if (levelRow >= 32767.5 || levelRow < -32768.5) {
    EXPECT_EQ(bar, levelRow < 0 ? -32768 : BaseRow(plot)) << "held within int16";
  } else if (levelRow > plot.plotBottom + 0.5 + kRowsApart) {
    EXPECT_EQ(bar, BaseRow(plot));
    EXPECT_LT(dbm, model.TopLineDbm(at) - kDbPerDivision * kScaleDivisions) << "below the bottom edge";
  } else if (std::fabs(levelRow - std::floor(levelRow) - 0.5) > kRowsApart) {
    EXPECT_EQ(bar, std::lround(levelRow));
  } else {
    EXPECT_NEAR(levelRow, bar, 0.5 + kRowsApart);
  }
}

constexpr ScalePlot kScalePlots[] = {{"Analyzer", 50, 370}, {"Half", 100, 260}, {"Tall", 0, 2000}};

INSTANTIATE_TEST_SUITE_P(
    Table, BarRowOnTheScale,
    ::testing::Combine(::testing::Values<int16_t>(-32768, -4000, -1, 0, 1, 400, 410, 525, 1293, 1754, 4092, 32767),
                       ::testing::Values<int16_t>(-32768, -24000, -300, 0, 263, 264, 400, 24000, 32767),
                       ::testing::ValuesIn(kScalePlots), ::testing::Values<int16_t>(0, 7, -12)),
    [](const auto& info) {
      return "Value" + testing::NumberName(std::get<0>(info.param)) + "_Bias" +
             testing::NumberName(std::get<1>(info.param)) + "_" + std::get<2>(info.param).name + "_Att" +
             testing::NumberName(std::get<3>(info.param));
    });

// Serves the RF unit's samples on the status port, most significant bit first; when none is left,
// or at the sample named by `stopBefore`, the sweep is cut off by an exception.
class SamplePorts : public Ports {
 public:
  struct OutOfSamples {};
  void WritePort(uint16_t, uint8_t) override {}
  uint8_t ReadPort(uint16_t) override {
    if (bit_ == 0) {
      if (samples.empty() || served == stopBefore) throw OutOfSamples{};
      current_ = samples.front();
      samples.pop_front();
      ++served;
      if (onSample) onSample(served);
    }
    const bool set = (current_ >> (9 - bit_)) & 1;
    bit_ = (bit_ + 1) % 10;
    return set ? SampleBit : 0;
  }
  std::deque<int16_t> samples;
  int served = 0;
  int stopBefore = -1;
  std::function<void(int)> onSample;

 private:
  int bit_ = 0;
  int16_t current_ = 0;
};

class Sweeps : public ::testing::Test {
 protected:
  Sweeps() {
    InitDisplayTables(a.plot, a.glyphRows);
    DrawGraticule(rig.console, a.plot, a.glyphRows);
    rig.console.SetClip(80, 50, 580, 370);
    SweepSettings& s = a.sweep;
    s.stepCount = 500;  // one sample per column
    s.stepMultiple = 1;
    s.stepMHz = 0.1f;
    s.spanMHz = 50;
    s.centerMHz = 100;
    s.startMHz = 75;
    s.stopMHz = 125;
    s.bias = 300;
  }

  // A trace that reaches above and below the plot and sits on every graticule column.
  static std::array<int16_t, 501> Trace(int seed) {
    std::array<int16_t, 501> trace{};
    for (int i = 0; i <= 500; ++i) trace[i] = static_cast<int16_t>(4 * ((i * 37 + seed * 101) % 1024));
    trace[250] = 4092;
    trace[251] = 0;
    return trace;
  }

  void Queue(const std::array<int16_t, 501>& trace) {
    for (int16_t v : trace) ports.samples.push_back(static_cast<int16_t>(v / 4));
  }

  // The plot box as a sweep leaves it, painted from the trace: the graticule, then the bars.
  Plane Expected(const std::array<int16_t, 501>& trace, bool withColumn0) {
    Plane plane = rig.console.screen().pixels;
    for (int y = 50; y <= 370; ++y)
      for (int x = 80; x <= 580; ++x) plane[y * kPixelWidth + x] = 0;
    testing::PaintGraticule(plane);
    for (int i = withColumn0 ? 0 : 1; i <= 500; ++i) PaintBar(plane, i, trace[i]);
    return plane;
  }

  void PaintBar(Plane& plane, int column, int16_t value) {
    testing::PaintBar(plane, column, BarRow(value, a.sweep.bias, a.plot));
  }
  void ExpectPlane(const Plane& expected) { testing::ExpectPlane(screen(), expected); }

  // One sweep over the sample ports.
  void Batch() { testing::SweepBatchOver(Run()); }
  void Sequential() { testing::SweepSequentialOver(Run()); }
  SweepRun Run() { return SweepRun{rig.console, rig.LinkOver(ports, a.sweep.delayCount), a, rig.caches}; }

  const Screen& screen() { return rig.console.screen(); }
  SweepRig rig;
  SamplePorts ports;
  AnalyzerState& a = rig.state;
};

TEST_F(Sweeps, BatchDrawsColumns1To500OverTheGraticule) {
  a.sweep.sweepMode = SweepMode::Batch;
  const auto trace = Trace(1);
  Queue(trace);
  Batch();
  EXPECT_EQ(a.trace, trace);
  ExpectPlane(Expected(trace, false));
}

TEST_F(Sweeps, BatchLeavesTheLeftEdgeRed) {
  a.sweep.sweepMode = SweepMode::Batch;
  auto trace = Trace(2);
  trace[0] = 4092;
  Queue(trace);
  Batch();
  for (int y = 50; y <= 370; ++y) ASSERT_EQ(screen().Pixel(80, y), 2) << y;
}

// The break, found where the bars of a batch sweep begin, ends the sweep before the first bar.
TEST_F(Sweeps, BreakBeforeTheBarsLeavesThemUndrawn) {
  a.trace = Trace(5);
  const Plane before = screen().pixels;
  rig.keys.RequestBreak();
  EXPECT_THROW(DrawBars(rig.console, a), BreakSignal);
  EXPECT_TRUE(screen().pixels == before);
}

TEST_F(Sweeps, BatchKeepsTheOldTraceWhileMeasuring) {
  a.sweep.sweepMode = SweepMode::Batch;
  const auto first = Trace(3);
  Queue(first);
  Batch();
  const Plane before = screen().pixels;
  Queue(Trace(4));
  int checked = 0;
  ports.onSample = [&](int served) {
    if (served == 501 + 501) {  // the last sample of the second sweep
      EXPECT_TRUE(screen().pixels == before);
      EXPECT_EQ(screen().RowText(1).substr(0, 11), "Now loading");
      ++checked;
    }
  };
  Batch();
  EXPECT_EQ(checked, 1);
  ExpectPlane(Expected(Trace(4), false));
}

TEST_F(Sweeps, SequentialDrawsEveryColumnAndRestoresTheVerticalLines) {
  a.sweep.sweepMode = SweepMode::Sequential;
  auto trace = Trace(5);
  trace[0] = 1024;  // row 140: the bar covers the edge line from 140 down
  Queue(trace);
  Sequential();
  ExpectPlane(Expected(trace, true));
  EXPECT_EQ(screen().Pixel(80, 139), 2);
  EXPECT_EQ(screen().Pixel(80, 140), 7);
  EXPECT_EQ(screen().Pixel(80, 367), 7);
  EXPECT_EQ(screen().Pixel(80, 368), 2);
}

TEST_F(Sweeps, SequentialAfterBatchShowsTheOldBarsRightOfTheCurrentColumn) {
  a.sweep.sweepMode = SweepMode::Batch;
  const auto old = Trace(6);
  Queue(old);
  Batch();
  const Plane batchPlane = screen().pixels;

  a.sweep.sweepMode = SweepMode::Sequential;
  const auto fresh = Trace(7);
  Queue(fresh);
  const int stop = 200;  // column 200's sample never comes
  ports.stopBefore = ports.served + stop;
  EXPECT_THROW(Sequential(), SamplePorts::OutOfSamples);

  // Right of the current column: the old bars, under the graticule lines drawn before column 0.
  Plane expected = Expected(fresh, true);
  for (int y = 50; y <= 370; ++y)
    for (int x = 80 + stop; x <= 580; ++x) {
      const bool line = (x - 80) % 50 == 0 || (y <= 330 && (y - 50) % 40 == 0);
      expected[y * kPixelWidth + x] = line ? 2 : batchPlane[y * kPixelWidth + x];
    }
  ExpectPlane(expected);
  EXPECT_EQ(screen().Pixel(80 + stop + 1, 367), 7);  // an old bar's base pixel
  // The panel was written without a clear, and the mode tag is the new one.
  EXPECT_EQ(screen().RowText(23).substr(73, 6), "[順次]"_sj);
}

TEST_F(Sweeps, SequentialOnAClearedPlotShowsNothingRightOfTheCurrentColumn) {
  a.sweep.sweepMode = SweepMode::Sequential;
  rig.console.ClearScreen();
  const auto trace = Trace(8);
  Queue(trace);
  ports.stopBefore = 100;
  EXPECT_THROW(Sequential(), SamplePorts::OutOfSamples);
  Plane expected = Expected(trace, true);
  // Right of column 100 only the graticule of the redraw stands.
  for (int y = 50; y <= 370; ++y)
    for (int x = 180; x <= 580; ++x) {
      uint8_t& pixel = expected[y * kPixelWidth + x];
      if (pixel == 7) pixel = (x - 80) % 50 == 0 || (y <= 330 && (y - 50) % 40 == 0) ? 2 : 0;
    }
  ExpectPlane(expected);
}

}  // namespace
}  // namespace dsa98
