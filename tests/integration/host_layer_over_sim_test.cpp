// The host layer beside the program over the simulated RF unit: a carrier of the scene read at its
// frequency and its level in dBm in both bands and both drawing modes, through any keys of the
// attenuator and the display offset and with the operator's level offset; the holds across an
// attenuator's change; the markers M1..M4 against the scene, the fixed reference, a marker that
// the span leaves; the sweep's facts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "control/key_commands.h"
#include "control/program.h"
#include "host/host_layer.h"
#include "host/host_readout.h"
#include "model/planning.h"
#include "platform/sim/rf_response.h"
#include "platform/sim/scene.h"
#include "support/case_names.h"
#include "support/simulated_rig.h"
#include "sweep/acquisition.h"
#include "sweep/sweep_run.h"
#include "sweep/trace_drawing.h"

namespace dsa98 {
namespace {

Scene Carriers(std::vector<Carrier> carriers) {
  Scene scene;
  scene.seed = 5;
  scene.noiseDbm = -85;
  scene.noiseSpreadDb = 1.0;
  scene.carriers = std::move(carriers);
  return scene;
}

HostSettings Calibrated(double offsetDb = 0) {
  HostSettings settings;
  settings.levels = LevelCalibration{kAttenuatorDbPerUnit, offsetDb};
  return settings;
}

// The program as far as a sweep needs it, with the layer watching, on the rig's clock.
class WatchedRig : public testing::SimulatedRig {
 public:
  explicit WatchedRig(const Scene& scene, HostSettings settings = Calibrated())
      : SimulatedRig(scene), layer(OnTheClock(std::move(settings), p.clock)) {
    StartUp();
    p.sweepObserver = &layer;
  }

  // The parameter entry and then sweeps, shown to the layer as the main cycle shows them.
  void Enter(float centerMHz, float spanMHz) {
    layer.SweepsLeft();
    p.state.sweep.centerMHz = centerMHz;
    p.state.sweep.spanRequestMHz = spanMHz;
    ChooseBand(p.state.sweep);
  }
  void Sweep(SweepMode mode = SweepMode::Batch) {
    PlanNextSweep(p.state.sweep);
    p.state.sweep.sweepMode = mode;
    layer.SweepStarting(ViewOf(p.state));
    SweepRun run = Run();
    if (mode == SweepMode::Batch) SweepBatch(run);
    else SweepSequential(run);
    layer.SweepDrawn(ViewOf(p.state));
  }
  void Sweep(float centerMHz, float spanMHz, SweepMode mode = SweepMode::Batch) {
    Enter(centerMHz, spanMHz);
    Sweep(mode);
  }
  // A command key after a sweep, as the key poll hands it to the dispatch.
  void Key(char key) {
    p.state.keyText = Text(1, key);
    DispatchKey(p);
  }

  double StepMHz() const { return p.state.sweep.stepMultiple * 0.025; }
  HostView View() const { return *layer.View(); }

  HostLayer layer;

 private:
  static HostSettings OnTheClock(HostSettings settings, Clock& clock) {
    settings.clock = &clock;
    return settings;
  }
};

struct CarrierCase {
  const char* name;
  float centerMHz, spanMHz;
  double carrierMHz, carrierDbm;
  SweepMode mode;
};

class HostPeakTest : public ::testing::TestWithParam<CarrierCase> {};

TEST_P(HostPeakTest, ThePeakReadsTheCarrier) {
  const CarrierCase& c = GetParam();
  WatchedRig rig(Carriers({{c.carrierMHz, c.carrierDbm}}));
  rig.Sweep(c.centerMHz, c.spanMHz, c.mode);
  const HostView view = rig.View();
  ASSERT_TRUE(view.peak);
  EXPECT_NEAR(view.peak->mhz, c.carrierMHz, rig.StepMHz()) << "within one sample step";
  EXPECT_NEAR(view.peak->level.dbm, c.carrierDbm, 1.0);
  EXPECT_EQ(view.peak->level.place, ScalePlace::On);
  EXPECT_DOUBLE_EQ(view.columnMHz[view.peak->column], view.peak->mhz) << "one frequency rule";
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

// Keys of the attenuator (+, -) and of the display offset (U, D) in any order: the carrier's level
// at the input stays within half a dB, in both bands and both drawing modes, while the scale's
// top line follows the keys.
struct KeysCase {
  const char* name;
  float centerMHz;
  double carrierMHz, carrierDbm;
  SweepMode mode;
  std::string keys;  // "*": 40 keys drawn at random from + - U D
};

class HostLevelThroughKeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(HostLevelThroughKeysTest, TheCarrierKeepsItsLevel) {
  const KeysCase& c = GetParam();
  WatchedRig rig(Carriers({{c.carrierMHz, c.carrierDbm}}));
  std::string keys = c.keys;
  if (keys == "*") {
    std::mt19937 random(19);
    keys.clear();
    for (int n = 0; n < 40; ++n) keys += "+-UD"[random() % 4];
  }
  rig.Sweep(c.centerMHz, 100, c.mode);
  const SweepSettings before = rig.p.state.sweep;
  for (char key : keys) {
    rig.Key(key);
    rig.Sweep(c.mode);
    const HostView view = rig.View();
    ASSERT_TRUE(view.peak);
    ASSERT_NEAR(view.peak->level.dbm, c.carrierDbm, 0.5) << "after " << key << " ATTuv " << view.scale.attUv
                                                          << " bias " << view.scale.bias;
    EXPECT_TRUE(view.compensated);
  }
  const SweepSettings& after = rig.p.state.sweep;
  const double expectedTop = (after.bias - before.bias) / 4.0 + (after.attUv - before.attUv);
  EXPECT_NEAR(rig.View().topLineDbm, expectedTop, 1e-9) << "4 rows a dB, 1 dB an attenuator unit";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HostLevelThroughKeysTest,
    ::testing::Values(KeysCase{"FivePlus", 450, 433.92, -22, SweepMode::Batch, "+++++"},
                      KeysCase{"FiveMinus", 450, 433.92, -22, SweepMode::Sequential, "-----"},
                      KeysCase{"FortyUp", 450, 433.92, -22, SweepMode::Batch, std::string(40, 'U')},
                      KeysCase{"FortyDown", 450, 433.92, -22, SweepMode::Sequential, std::string(40, 'D')},
                      KeysCase{"RandomBand0Batch", 900, 935.2, -30, SweepMode::Batch, "*"},
                      KeysCase{"RandomBand0Sequential", 100, 98.1, -28, SweepMode::Sequential, "*"},
                      KeysCase{"RandomBand1Batch", 1800, 1800.0, -25, SweepMode::Batch, "*"},
                      KeysCase{"RandomBand1Sequential", 2450, 2440.0, -15, SweepMode::Sequential, "*"}),
    [](const auto& info) { return std::string(info.param.name); });

// The operator's offset is added to every level exactly, and to the scale's top line.
TEST(HostLevelTest, TheLevelOffsetShiftsEveryLevelExactly) {
  const Scene scene = Carriers({{433.92, -22}});
  WatchedRig plain(scene), offset(scene, Calibrated(-12.25));
  plain.Sweep(450, 100);
  offset.Sweep(450, 100);
  const HostView a = plain.View(), b = offset.View();
  EXPECT_DOUBLE_EQ(b.peak->level.dbm - a.peak->level.dbm, -12.25);
  EXPECT_DOUBLE_EQ(b.topLineDbm - a.topLineDbm, -12.25);
  offset.layer.SetLevelOffset(3);
  EXPECT_DOUBLE_EQ(offset.View().peak->level.dbm - a.peak->level.dbm, 3) << "set while the run goes on";
}

// The max hold keeps dBm at the input: across five "+" it stays at the carrier's level.
TEST(HostLevelTest, TheMaxHoldAcrossAnAttenuatorChangeIsTheCarriersLevel) {
  WatchedRig rig(Carriers({{433.92, -22}}));
  rig.Sweep(450, 100);
  rig.layer.Apply(HostCommand::MaxHold);
  for (char key : std::string("+++++")) {
    rig.Key(key);
    rig.Sweep();
  }
  rig.Sweep();
  const HostView view = rig.View();
  ASSERT_TRUE(view.maxHold);
  EXPECT_EQ(view.scale.attUv, 15);
  EXPECT_NEAR((*view.maxHold)[view.peak->column], -22, 0.5);
  EXPECT_NEAR((*view.maxHold)[view.peak->column], view.peak->level.dbm, 0.5);
  EXPECT_TRUE(view.status.empty()) << "not started again: " << view.status;
  // A new centre starts it again, and says so.
  rig.Key('6');
  rig.Sweep();
  EXPECT_EQ(rig.View().status, "traces started again: new centre, span or band");
}

// Without a known attenuator step (a real unit before --att-step-db) the level after "+" is the
// one of BASE.DAT's attenuator, and says so.
TEST(HostLevelTest, AnUnknownAttenuatorStepLeavesTheLevelUncompensated) {
  WatchedRig rig(Carriers({{433.92, -22}}), HostSettings{});
  rig.Sweep(450, 100);
  EXPECT_TRUE(rig.View().compensated) << "at BASE.DAT's attenuators";
  for (int n = 0; n < 5; ++n) rig.Key('+');
  rig.Sweep();
  const HostView view = rig.View();
  EXPECT_FALSE(view.compensated);
  EXPECT_FALSE(view.peak->level.compensated);
  EXPECT_NEAR(view.peak->level.dbm, -27, 0.5);
  const Readout readout = ReadoutOf(view, nullptr);
  bool warned = false;
  for (const ReadoutLine& line : readout.lines) warned = warned || line.text.find("uncompensated") != std::string::npos;
  EXPECT_TRUE(warned);
}

// Two carriers: M1 at the peak, R taken there, M2 at the next peak right; the table's deltas are
// the scene's; R stays where it was taken when M1 moves on.
TEST(HostMarkerTest, TheTableAgainstTheSceneAndAFixedReference) {
  WatchedRig rig(Carriers({{470, -20}, {530, -50}}));
  rig.Sweep(500, 100);
  EXPECT_TRUE(rig.View().markers.empty()) << "no marker until one is asked for";
  rig.layer.Apply(HostCommand::Marker1);
  rig.layer.Apply(HostCommand::ReferenceMarker);
  rig.layer.Apply(HostCommand::Marker2);
  rig.layer.Apply(HostCommand::NextPeakRight);
  HostView view = rig.View();
  ASSERT_EQ(view.markers.size(), 3u);
  const ShownMarker &m1 = view.markers[0], &m2 = view.markers[1], &r = view.markers[2];
  EXPECT_EQ(m1.number, 0);
  EXPECT_EQ(m2.number, 1);
  EXPECT_FALSE(r.number);
  EXPECT_TRUE(m2.active);
  EXPECT_NEAR(m1.reading.mhz, 470, rig.StepMHz());
  EXPECT_NEAR(m2.reading.mhz, 530, rig.StepMHz());
  EXPECT_NEAR(m2.reading.level.dbm, -50, 0.5);
  ASSERT_TRUE(m2.deltaMHz && m2.deltaDb);
  EXPECT_NEAR(*m2.deltaMHz, 60, 2 * rig.StepMHz());
  EXPECT_NEAR(*m2.deltaDb, -30, 1.0);
  EXPECT_NEAR(*m1.deltaDb, 0, 0.5);

  // M1 to the second carrier too: R stays on the first, with the level it read then.
  const MarkerReading fixed = r.reading;
  rig.layer.Apply(HostCommand::Marker1);
  rig.layer.Apply(HostCommand::NextPeakRight);
  rig.Key('+');
  rig.Sweep();
  view = rig.View();
  ASSERT_EQ(view.markers.size(), 3u);
  EXPECT_NEAR(view.markers[0].reading.mhz, 530, rig.StepMHz());
  EXPECT_EQ(view.markers[2].reading.mhz, fixed.mhz);
  EXPECT_EQ(view.markers[2].reading.level.dbm, fixed.level.dbm);
  EXPECT_NEAR(*view.markers[0].deltaDb, -30, 1.0);
  // The table on the readout: a header and a row each.
  const Readout readout = ReadoutOf(view, nullptr);
  ASSERT_EQ(readout.markers.size(), 3u);
  EXPECT_EQ(readout.markers[2].name, "R");
  EXPECT_EQ(readout.markers[0].name, "M1");
  EXPECT_TRUE(readout.markers[0].active);
}

// The markers stay on their frequencies across sweeps; a narrower span that leaves one out sends
// it away with a line; "no peak further right" goes with the next move.
TEST(HostMarkerTest, AMarkerThatTheSpanLeavesGoesWithALine) {
  WatchedRig rig(Carriers({{470, -20}, {530, -50}}));
  rig.Sweep(500, 100);
  rig.layer.Apply(HostCommand::Marker1);
  rig.layer.Apply(HostCommand::Marker2);
  rig.layer.Apply(HostCommand::NextPeakRight);
  const double m2 = rig.View().markers[1].reading.mhz;
  rig.layer.Apply(HostCommand::NextPeakRight);
  EXPECT_EQ(rig.View().status, "no peak further right of M2");
  rig.layer.Apply(HostCommand::NextPeakLeft);
  EXPECT_EQ(rig.View().status, "") << "taken away by the move";
  rig.layer.Apply(HostCommand::NextPeakRight);
  rig.Sweep(475, 25);
  const HostView view = rig.View();
  ASSERT_EQ(view.markers.size(), 1u);
  EXPECT_EQ(view.markers[0].number, 0);
  EXPECT_NEAR(view.markers[0].reading.mhz, 470, 0.025);
  char line[64];
  std::snprintf(line, sizeof line, "M2 %.3f MHz left the span", m2);
  EXPECT_EQ(view.status, line);
}

TEST(HostMarkerTest, InSequentialDrawingTheMarkerReadsTheColumnsDrawnSoFar) {
  WatchedRig rig(Carriers({{520, -20}}));
  rig.Sweep(500, 100, SweepMode::Sequential);
  rig.layer.Apply(HostCommand::MarkerToPeak);
  const int column = rig.View().markers.at(0).reading.column;
  // The next sweep sees the carrier 30 dB lower; after the carrier's column it reads the new level
  // while the peak keeps the last whole sweep. (The attenuator changes behind the analyzer's back
  // here, so the layer makes up for it: the carrier reads 30 dB higher.)
  rig.p.state.sweep.attUv = static_cast<int16_t>(rig.p.state.sweep.attUv + 30);
  PlanNextSweep(rig.p.state.sweep);
  SweepRun run = rig.Run();
  BeginSweep(run);
  for (int16_t i = 0; i <= column; ++i) {
    AcquireColumn(run, i);
    rig.layer.ColumnDrawn(ViewOf(rig.p.state), i);
  }
  const HostView view = rig.View();
  EXPECT_NEAR(view.markers.at(0).reading.level.dbm, -20, 0.5);
  EXPECT_NEAR(view.peak->level.dbm, -20, 0.5);
  EXPECT_EQ(view.scale.attUv, rig.p.state.sweep.attUv);
}

// The sweep's facts on the analyzer's clock: the count, the last sweep's time (its passes:
// 2004 samples of 100 + 10 passes of 25 us, and the frame's 200), the step and the samples per
// column; at the real unit's pace the sweep under way shows its progress.
TEST(HostSweepFactsTest, TheCountTheTimeTheStepAndTheProgress) {
  HostSettings settings = Calibrated();
  settings.pace = SweepPace{SweepPace::Kind::RealTime, 25e-6, 0};
  WatchedRig rig(Carriers({}), settings);
  rig.Sweep(500, 100);
  rig.Sweep();
  const SweepFacts facts = rig.View().sweepFacts;
  EXPECT_EQ(facts.count, 2);
  ASSERT_TRUE(facts.seconds);
  EXPECT_NEAR(*facts.seconds, (2004 * 110 + 200) * 25e-6, 1e-3);
  EXPECT_DOUBLE_EQ(facts.stepKHz, 50);
  EXPECT_EQ(facts.samplesPerColumn, 4);
  EXPECT_EQ(facts.mode, SweepMode::Batch);
  ASSERT_TRUE(facts.progress && facts.secondsLeft) << "a sweep of 5.5 s is under way";
  EXPECT_LT(*facts.progress, 0.1);
  EXPECT_NEAR(*facts.secondsLeft, *facts.seconds, 0.5);
  // The parameter entry holds the sweeps: no progress, and nothing read off the last one.
  rig.Enter(500, 100);
  const HostView held = rig.View();
  EXPECT_FALSE(held.sweepFacts.progress);
  EXPECT_FALSE(held.peak);
  EXPECT_TRUE(held.markers.empty());
}

}  // namespace
}  // namespace dsa98
