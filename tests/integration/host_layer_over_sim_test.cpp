// The host layer beside the program over the simulated RF unit: the peak marker finds a carrier of
// the scene at its frequency and level in both bands and both drawing modes; the movable marker,
// its next-peak search and the delta.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "control/program.h"
#include "host/host_layer.h"
#include "host/host_readout.h"
#include "model/planning.h"
#include "platform/sim/scene.h"
#include "support/case_names.h"
#include "support/simulated_rig.h"
#include "sweep/acquisition.h"
#include "sweep/sweep_run.h"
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
    p.state.sweep.sweepMode = mode;
    SweepRun run = Run();
    if (mode == SweepMode::Batch) SweepBatch(run);
    else SweepSequential(run);
    layer.SweepDrawn(ViewOf(p.state));
  }

  double StepMHz() const { return p.state.sweep.stepMultiple * 0.025; }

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
  EXPECT_NEAR(view.columnMHz[view.peak->column], c.carrierMHz, rig.p.state.sweep.spanMHz / 500 + rig.StepMHz());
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
  rig.p.state.sweep.attUv = static_cast<int16_t>(rig.p.state.sweep.attUv + 30);
  rig.Plan(500, 100);
  SweepRun run = rig.Run();
  BeginSweep(run);
  for (int16_t i = 0; i <= column; ++i) {
    AcquireColumn(run, i);
    rig.layer.ColumnDrawn(ViewOf(rig.p.state), i);
  }
  const HostView view = *rig.layer.View();
  EXPECT_NEAR(view.marker->level.db, -50, 1.0);
  EXPECT_NEAR(view.peak->level.db, -20, 1.0);
}

}  // namespace
}  // namespace dsa98
