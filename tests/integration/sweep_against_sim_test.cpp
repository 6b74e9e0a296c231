// Whole sweeps of the acquisition against the simulated RF unit on the virtual clock, with the
// shipped BASE.DAT: carriers land in the columns of their frequencies and at the rows of their levels.
#include <gtest/gtest.h>

#include <algorithm>

#include "control/program.h"
#include "platform/sim/scene.h"
#include "sweep/acquisition.h"
#include "sweep/trace_drawing.h"
#include "support/shipped_base_dat.h"
#include "support/simulated_rig.h"

namespace dsa98 {
namespace {

// A carrier L dBm with the shipped BASE.DAT: trace 1753.6 + 15.36 L, the graticule row of L dB.
int ExpectedRow(double dbm) { return static_cast<int>(50 + (-dbm) * 4 + 0.5); }

Scene QuietScene(std::vector<Carrier> carriers) {
  Scene scene;
  scene.seed = 3;
  scene.noiseDbm = -85;
  scene.noiseSpreadDb = 0;
  scene.carriers = std::move(carriers);
  return scene;
}

// The program's start-up as far as a sweep needs it, then whole sweeps of the acquisition.
class SimulatedSweep : public testing::SimulatedRig {
 public:
  explicit SimulatedSweep(const Scene& scene) : SimulatedRig(scene) { StartUp(); }

  void Sweep(float centerMHz, float spanMHz) {
    Plan(centerMHz, spanMHz);
    SweepRun run = Run();
    BeginSweep(run);
    for (int16_t i = 0; i <= 500; ++i) AcquireColumn(run, i);
  }

  int16_t PeakColumn() const {
    return static_cast<int16_t>(std::max_element(p.state.trace.begin(), p.state.trace.end()) - p.state.trace.begin());
  }
};

TEST(SweepAgainstSimulatedUnit, StartUpGivesTheShippedSettings) {
  SimulatedSweep run(QuietScene({}));
  EXPECT_EQ(run.p.state.sweep.delayCount, 100);
  EXPECT_EQ(run.p.state.sweep.bias, testing::ShippedBaseDat().bias);
  EXPECT_EQ(run.p.state.sweep.attCs, testing::ShippedBaseDat().attCs);
  EXPECT_EQ(run.p.state.sweep.attUv, testing::ShippedBaseDat().attUv);
  EXPECT_EQ(run.p.state.calTable, testing::ShippedBaseDat().counts);
}

TEST(SweepAgainstSimulatedUnit, CarrierFallsIntoTheColumnOfItsFrequency) {
  SimulatedSweep run(QuietScene({{520.0, -30}}));
  run.Sweep(500, 100);  // 450..550 MHz, 0.2 MHz a column
  ASSERT_EQ(run.p.state.samplesPerColumn, 4);
  EXPECT_EQ(run.PeakColumn(), 350);
  EXPECT_EQ(run.unit().checker().Total(), 0) << run.unit().checker().Summary();
  EXPECT_EQ(run.unit().checker().framesSeen(), 1);
  EXPECT_EQ(run.unit().checker().readsSeen(), 501 * 4);
  // The noise floor stays far below the carrier.
  EXPECT_LT(run.p.state.trace[100], run.p.state.trace[350] - 500);
}

TEST(SweepAgainstSimulatedUnit, EqualCarriersInBothBandsComeOutEqualAtTheRowOfTheirLevel) {
  SimulatedSweep low(QuietScene({{300.0, -30}}));
  low.Sweep(300, 100);
  SimulatedSweep high(QuietScene({{1300.0, -30}}));
  high.Sweep(1300, 100);
  ASSERT_EQ(low.p.state.sweep.band, 0);
  ASSERT_EQ(high.p.state.sweep.band, 1);

  const int16_t lowPeak = low.p.state.trace[low.PeakColumn()];
  const int16_t highPeak = high.p.state.trace[high.PeakColumn()];
  EXPECT_EQ(low.PeakColumn(), 250);
  EXPECT_EQ(high.PeakColumn(), 250);
  EXPECT_NEAR(lowPeak, 1753.6 - 15.36 * 30, 4);
  EXPECT_NEAR(highPeak, lowPeak, 4);

  EXPECT_NEAR(BarRow(lowPeak, low.p.state.sweep.bias, low.p.state.plot), ExpectedRow(-30), 1);
  EXPECT_NEAR(BarRow(highPeak, high.p.state.sweep.bias, high.p.state.plot), ExpectedRow(-30), 1);
  EXPECT_EQ(ExpectedRow(-30), 170);
}

TEST(SweepAgainstSimulatedUnit, LevelsAcrossTheScaleLandOnTheirRows) {
  for (double dbm : {-10.0, -50.0, -70.0}) {
    SimulatedSweep run(QuietScene({{1250.0, dbm}}));
    run.Sweep(1250, 100);
    EXPECT_NEAR(BarRow(run.p.state.trace[run.PeakColumn()], run.p.state.sweep.bias, run.p.state.plot), ExpectedRow(dbm), 1) << dbm << " dBm in band 1";
    SimulatedSweep band0(QuietScene({{700.0, dbm}}));
    band0.Sweep(700, 100);
    EXPECT_NEAR(BarRow(band0.p.state.trace[band0.PeakColumn()], band0.p.state.sweep.bias, band0.p.state.plot), ExpectedRow(dbm), 1) << dbm << " dBm in band 0";
  }
}

}  // namespace
}  // namespace dsa98
