// The host layer beside the program over the simulated RF unit: the peak marker finds a carrier of
// the scene at its frequency and level in both bands and both drawing modes; the movable marker,
// its next-peak search and the delta; the help that shows and goes; what the layer never touches.
#include "host/host_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "control/planning.h"
#include "model/program.h"
#include "host/host_help.h"
#include "host/host_readout.h"
#include "platform/sim/scene.h"
#include "support/case_names.h"
#include "support/simulated_rig.h"
#include "sweep/acquisition.h"
#include "sweep/trace_drawing.h"

namespace dsa98 {
namespace {

Scene OneCarrier(double mhz, double dbm) {
  Scene scene;
  scene.seed = 5;
  scene.noiseDbm = -85;
  scene.noiseSpreadDb = 1.0;
  scene.carriers = {{mhz, dbm}};
  return scene;
}

// The program as far as a sweep needs it, with the layer watching.
class WatchedRig : public testing::SimulatedRig {
 public:
  explicit WatchedRig(const Scene& scene, HostSettings settings = {}) : SimulatedRig(scene), layer(std::move(settings)) {
    StartUp();
    p.sweepObserver = &layer;
  }

  // One sweep, shown to the layer as the main cycle shows it.
  void Sweep(float centerMHz, float spanMHz, SweepMode mode = SweepMode::Batch) {
    Plan(centerMHz, spanMHz);
    p.sweep.sweepMode = mode;
    if (mode == SweepMode::Batch) SweepBatch(p);
    else SweepSequential(p);
    layer.SweepDrawn(ViewOf(p));
  }

  double StepMHz() const { return p.sweep.stepMultiple * 0.025; }

  HostLayer layer;
};

struct CarrierCase {
  const char* name;
  float centerMHz, spanMHz;
  double carrierMHz, carrierDbm;
  SweepMode mode;
};

class HostPeakTest : public ::testing::TestWithParam<CarrierCase> {};

TEST_P(HostPeakTest, ThePeakMarkerReadsTheCarrier) {
  const CarrierCase& c = GetParam();
  WatchedRig rig(OneCarrier(c.carrierMHz, c.carrierDbm));
  rig.Sweep(c.centerMHz, c.spanMHz, c.mode);
  const HostView view = *rig.layer.View();
  ASSERT_TRUE(view.peak);
  EXPECT_NEAR(view.peak->mhz, c.carrierMHz, rig.StepMHz()) << "within one sample step";
  EXPECT_NEAR(view.peak->level.db, c.carrierDbm, 1.0);
  EXPECT_EQ(view.peak->level.place, ScalePlace::On);
  // The column is the one of the carrier's frequency on the frequency scale.
  EXPECT_NEAR(view.columnMHz[view.peak->column], c.carrierMHz, rig.p.sweep.spanMHz / 500 + rig.StepMHz());
}

INSTANTIATE_TEST_SUITE_P(
    BothBands, HostPeakTest,
    ::testing::Values(CarrierCase{"Band0Span1000", 500, 1000, 433.92, -30, SweepMode::Batch},
                      CarrierCase{"Band0Span50", 100, 50, 98.1, -28, SweepMode::Batch},
                      CarrierCase{"Band0Span12", 800, 12.5, 801.3, -45, SweepMode::Sequential},
                      CarrierCase{"Band0Span400", 300, 400, 145.0, -62, SweepMode::Batch},
                      CarrierCase{"Band1Span1000", 1500, 1000, 1575.42, -60, SweepMode::Batch},
                      CarrierCase{"Band1Span200", 2100, 200, 2140.0, -33, SweepMode::Sequential},
                      CarrierCase{"Band1Span100", 1200, 100, 1227.6, -15, SweepMode::Batch}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostMarkerTest, NextPeakAndDeltaBetweenTwoCarriers) {
  Scene scene = OneCarrier(470, -20);
  scene.carriers.push_back({530, -50});
  WatchedRig rig(scene);
  rig.Sweep(500, 100);
  ASSERT_TRUE(rig.layer.View()->peak);
  EXPECT_FALSE(rig.layer.View()->marker) << "no marker until one is asked for";
  rig.layer.Apply(HostCommand::NextPeakRight);  // from the peak at 470 MHz to the carrier at 530
  HostView view = *rig.layer.View();
  ASSERT_TRUE(view.marker);
  EXPECT_NEAR(view.marker->mhz, 530, rig.StepMHz());
  EXPECT_NEAR(view.marker->level.db, -50, 1.0);
  // The delta on the readout: marker minus peak.
  const std::string delta = ReadoutLines(view)[1].substr(49);
  double mhz = 0, db = 0;
  ASSERT_EQ(std::sscanf(delta.c_str(), "Delta %lf MHz %lf dB", &mhz, &db), 2) << delta;
  EXPECT_DOUBLE_EQ(mhz, 60.0);
  EXPECT_NEAR(db, -30, 1.5);

  rig.layer.Apply(HostCommand::NextPeakRight);
  EXPECT_EQ(rig.layer.View()->marker->column, view.marker->column) << "no peak further right";
  rig.layer.Apply(HostCommand::NextPeakLeft);
  EXPECT_NEAR(rig.layer.View()->marker->mhz, 470, rig.StepMHz());
  rig.layer.Apply(HostCommand::MarkerRightTen);
  rig.layer.Apply(HostCommand::MarkerLeft);
  EXPECT_EQ(rig.layer.View()->marker->column, rig.layer.View()->peak->column + 9);
  rig.layer.SetMarker(600);
  EXPECT_EQ(rig.layer.View()->marker->column, 500) << "held to the last column";
  rig.layer.Apply(HostCommand::Clear);
  EXPECT_FALSE(rig.layer.View()->marker);
}

TEST(HostMarkerTest, InSequentialDrawingTheMarkerReadsTheColumnsDrawnSoFar) {
  WatchedRig rig(OneCarrier(520, -20));
  rig.Sweep(500, 100, SweepMode::Sequential);
  rig.layer.Apply(HostCommand::MarkerToPeak);
  const int column = rig.layer.View()->marker->column;
  // The next sweep sees the carrier 30 dB lower; after the carrier's column it reads the new level
  // while the peak marker keeps the last whole sweep.
  rig.p.sweep.attUv = static_cast<int16_t>(rig.p.sweep.attUv + 30);
  rig.Plan(500, 100);
  BeginSweep(rig.p);
  for (int16_t i = 0; i <= column; ++i) {
    AcquireColumn(rig.p, i);
    rig.layer.ColumnDrawn(ViewOf(rig.p), i);
  }
  const HostView view = *rig.layer.View();
  EXPECT_NEAR(view.marker->level.db, -50, 1.0);
  EXPECT_NEAR(view.peak->level.db, -20, 1.0);
}

TEST(HostLayerTest, TheHelpShowsAndGoesOnTheNextKey) {
  HostLayer layer(HostSettings{});
  EXPECT_FALSE(layer.View()->helpShown);
  EXPECT_FALSE(layer.ConsumedByHelp()) << "without the help a key is the key's";
  layer.Apply(HostCommand::Help);
  const HostView shown = *layer.View();
  EXPECT_TRUE(shown.helpShown);
  ASSERT_EQ(shown.help.size(), 25u);
  std::string all;
  for (const std::string& line : shown.help) all += line + "\n";
  for (const char* expected : {"一括", "順次", "Nstep", "Zstep", "Times", "Zspan", "Bias", "ATTuv", "ATTcs", "Zstart",
                               "TEST.PRN", "F1", "Alt+Left", "7     save TEST.PRN",
                               // the ends of the longest lines: nothing is cut off
                               "(never reach the analyzer)", "(Shift: 10)", "plain and layer", "(--average N)",
                               "IF 1400 or 480)", "as it is measured."})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << " missing from\n" << all;
  for (const std::string& line : shown.help) EXPECT_LE(DisplayWidth(line), 80) << line;
  EXPECT_TRUE(layer.ConsumedByHelp());
  EXPECT_FALSE(layer.View()->helpShown);
  EXPECT_FALSE(layer.ConsumedByHelp());
}

// Readers share one view until something changes; a reader that holds it keeps what it saw.
TEST(HostLayerTest, TheViewIsMadeOnceAChangeAndKeptByItsReaders) {
  HostLayer layer(HostSettings{});
  const std::shared_ptr<const HostView> first = layer.View();
  EXPECT_EQ(layer.View(), first) << "nothing changed";
  layer.Apply(HostCommand::Layer);
  const std::shared_ptr<const HostView> after = layer.View();
  EXPECT_NE(after, first);
  EXPECT_TRUE(first->layerShown);
  EXPECT_FALSE(after->layerShown);
  EXPECT_EQ(layer.View(), after);
}

TEST(HostLayerTest, EveryChangeIsToldAndCounted) {
  HostLayer layer(HostSettings{});
  int told = 0;
  layer.SetOnChange([&told] { ++told; });
  const uint64_t before = layer.version();
  layer.Apply(HostCommand::MaxHold);
  layer.Apply(HostCommand::Layer);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(layer.version(), before + 2);
  EXPECT_FALSE(layer.View()->layerShown);
  layer.Apply(HostCommand::Screenshot);
  EXPECT_EQ(told, 2) << "the screenshots are the front end's to take";
  EXPECT_EQ(layer.version(), before + 2);
}

// The waterfall keeps each column's level in 255 steps from -80 dB to 0 dB, the newest sweep
// first. With the display offset 400 the bar of a trace value v ends on the row
// (1 - v x 2.5 / 1024) x 320 / 3 + 400: 525 on row 370 (-80 dB), 1139 on row 210 (-40 dB), 1754
// on row 50 (0 dB). A sweep of another plan starts the waterfall again.
TEST(HostLayerTest, TheWaterfallKeepsTheLevelsOfTheSweepsNewestFirst) {
  HostSettings settings;
  settings.waterfall = true;
  HostLayer layer(settings);
  SweepSettings sweep{};
  sweep.centerMHz = 500;
  sweep.spanRequestMHz = 100;
  sweep.bias = 400;
  ChooseBand(sweep);
  PlanNextSweep(sweep);
  std::array<int16_t, 501> trace{};
  std::array<int16_t, 20001> samples{};
  const PlotGeometry plot = AnalyzerPlot();
  auto show = [&](int16_t value) {
    trace.fill(value);
    layer.SweepDrawn(AnalyzerView{sweep, trace, samples, 4, plot});
  };
  show(525);
  show(1139);
  show(1754);
  std::vector<WaterfallRow> rows = layer.View()->waterfallRows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][250], 255);
  EXPECT_EQ(rows[1][250], 128);
  EXPECT_EQ(rows[2][250], 1);
  sweep.bias = 410;
  show(525);
  EXPECT_EQ(layer.View()->waterfallRows.size(), 1u) << "started again";
  for (int n = 0; n < 2 * kWaterfallRows; ++n) show(525);
  EXPECT_EQ(layer.View()->waterfallRows.size(), static_cast<std::size_t>(kWaterfallRows));
}

}  // namespace
}  // namespace dsa98
