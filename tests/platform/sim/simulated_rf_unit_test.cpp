/*
 * Runs the link's own frame and sample routines against the simulated unit and checks what the
 * unit decodes, how it steps in frequency and which levels it returns. SimRig plans the settings
 * once, then Sweep sends them as a frame and clocks out samples, so a test may alter a setting
 * between the two. Expected samples follow one law: 438.4 + 3.84 counts per dBm, less a quarter of
 * the frequency response, rounded and multiplied by 4. DrawnRow then carries a sample on to the
 * screen row, where the response has to cancel out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "link/link.h"
#include "link/ports.h"
#include "model/planning.h"
#include "model/sweep_settings.h"
#include "protocol/protocol_checker.h"
#include "platform/sim/rf_response.h"
#include "platform/sim/simulated_rf_unit.h"
#include "support/case_names.h"
#include "support/link_rig.h"

namespace dsa98 {
namespace {

// A spread of 0 makes samples repeatable, and at -120 dBm the law gives 438.4 - 460.8, below zero
// counts, so the floor does not disturb the carrier levels.
Scene QuietScene(std::vector<Carrier> carriers = {}) {
  Scene scene;
  scene.seed = 3;
  scene.noiseDbm = -120.0;
  scene.noiseSpreadDb = 0.0;
  scene.carriers = std::move(carriers);
  return scene;
}

// The link to the simulated unit, with settings planned for centre and span as entered.
struct SimRig {
  // Planning happens only here. A field changed afterwards goes into the next frame as it stands,
  // without the start word or the steps being worked out again.
  SimRig(const Scene& scene, float center, float span) : unit(scene) {
    s.centerMHz = center;
    s.spanRequestMHz = span;
    s.attCs = 20;
    s.attUv = 10;
    s.autoStep = 1;
    s.delayCount = 100;
    ChooseBand(s);
    PlanNextSweep(s);
  }
  // The lines at rest, the frame, the rest again, then samples each followed by the delay.
  std::vector<int16_t> Sweep(int count) {
    const LinkContext link = rig.LinkOver(unit, s.delayCount);
    unit.WritePort(DataPort, LinesIdle);
    SendSetupFrame(link, s);
    unit.WritePort(DataPort, LinesIdle);
    std::vector<int16_t> samples;
    for (int k = 0; k < count; ++k) {
      samples.push_back(ReadSample(link));
      Delay(link, link.delayCount);
    }
    return samples;
  }
  testing::LinkRig rig;
  SimulatedRfUnit unit;
  SweepSettings s;
};

TEST(SimulatedRfUnit, DecodesTheFrameIntoTheSettingsSent) {
  SimRig sim(QuietScene(), 1500.0f, 100.0f);
  sim.s.attUv = 13;
  sim.Sweep(0);
  ASSERT_TRUE(sim.unit.HasFrame());
  const UnitSettings& u = sim.unit.settings();
  // 77200 channels of 25 kHz are 1930 MHz, which is 480 MHz above the sweep's start at 1450 MHz.
  EXPECT_EQ(u.pllStartWord, 77200u);
  EXPECT_EQ(u.bytes[3], 159);
  EXPECT_EQ(u.stepMultiple, 2);
  EXPECT_EQ(u.stepCountLow, 2000 & 255);
  EXPECT_EQ(u.bytes[6], 1);
  EXPECT_EQ(u.attCs, 20);
  EXPECT_EQ(u.attUv, 13);
  EXPECT_EQ(u.bandByte, 3);
  EXPECT_DOUBLE_EQ(sim.unit.NextFrequencyMHz(), 1450.0);
}

TEST(SimulatedRfUnit, EachReadStepsThePllOnceAndOnlyOnce) {
  SimRig sim(QuietScene(), 500.0f, 100.0f);
  sim.Sweep(7);
  // The span of 100 MHz in 2000 steps gives 0.05 MHz a read, so after seven reads the next one is
  // due at 450.35 MHz.
  EXPECT_NEAR(sim.unit.NextFrequencyMHz(), 450.0 + 7 * 0.05, 1e-9);
}

TEST(SimulatedRfUnit, ZeroSpanStaysOnOneFrequency) {
  SimRig sim(QuietScene({{800.0, -30.0}}), 800.0f, 0.0f);
  std::vector<int16_t> samples = sim.Sweep(20);
  for (int16_t s : samples) EXPECT_EQ(s, samples[0]);
  EXPECT_DOUBLE_EQ(sim.unit.NextFrequencyMHz(), 800.0);
}

TEST(SimulatedRfUnit, CarrierPeaksAtItsStepWithTheLevelOfTheLaw) {
  SimRig sim(QuietScene({{480.0, -30.0}}), 500.0f, 100.0f);
  std::vector<int16_t> samples = sim.Sweep(2001);
  size_t peak = 0;
  for (size_t k = 1; k < samples.size(); ++k)
    if (samples[k] > samples[peak]) peak = k;
  // Sample number 601 (index 600) is read at 450 + 600 x 0.05 = 480 MHz.
  EXPECT_EQ(peak, 600u);
  // round(438.4 + 3.84 x (-30) - 115.2 / 4) = round(294.4), times 4.
  EXPECT_EQ(samples[peak], 294 * 4);
  // One 50 kHz step off, the IF filter takes 0.33 dB: one count less.
  EXPECT_EQ(samples[599], 293 * 4);
  // 294.4 - 3.84 x 0.33 is about 293.1 and rounds to 293; the filter takes the same on both sides
  // of the carrier.
  EXPECT_EQ(samples[601], 293 * 4);
}

TEST(SimulatedRfUnit, NoiseFloorAloneGivesTheFloorsLevel) {
  Scene scene = QuietScene();
  scene.noiseDbm = -75.0;
  SimRig sim(scene, 500.0f, 100.0f);
  std::vector<int16_t> samples = sim.Sweep(1);
  // 438.4 - 288 - ResponseUnits(0, 450) / 4 = 150.4 - 29.25.
  EXPECT_EQ(samples[0], 121 * 4);
}

// Both rigs start from attCs 20 and attUv 10, so only the 5 dB added to each counts. Samples are
// multiples of 4, so the expected 153.6 can only show as 152 or 156, which the tolerance of one
// count admits.
TEST(SimulatedRfUnit, AttenuatorsAboveTheShippedValuesLowerTheLevel) {
  SimRig plain(QuietScene({{800.0, -20.0}}), 800.0f, 0.0f);
  SimRig attenuated(QuietScene({{800.0, -20.0}}), 800.0f, 0.0f);
  attenuated.s.attUv = 15;  // 5 dB
  attenuated.s.attCs = 25;  // 5 dB
  int16_t a = plain.Sweep(1)[0];
  int16_t b = attenuated.Sweep(1)[0];
  // 10 dB at 3.84 counts per dB, within the A/D converter's step, times 4.
  EXPECT_NEAR(a - b, 4 * 38.4, 4.0);
}

// Each rig has its own unit, so equal samples show that the noise depends on the scene's seed and
// not on state shared between units.
TEST(SimulatedRfUnit, SameSeedSameSamples) {
  Scene scene = DefaultScene();
  SimRig a(scene, 500.0f, 100.0f), b(scene, 500.0f, 100.0f);
  std::vector<int16_t> first = a.Sweep(300);
  EXPECT_EQ(first, b.Sweep(300));
  scene.seed += 1;
  SimRig c(scene, 500.0f, 100.0f);
  EXPECT_NE(first, c.Sweep(300));
}

// The trace row the program draws for 4 x sample plus its correction, with BASE.DAT's offset 400.
int DrawnRow(int16_t fourSamples, double correction) {
  float v = static_cast<float>(fourSamples + static_cast<int>(correction));
  float t = v * 2.5f;
  t = t / 1024.0f;
  float u = 1.0f - t;
  u = u * 320.0f;
  u = u / 3.0f;
  u = u + 400.0f;
  return static_cast<int>(std::nearbyint(u));
}

struct LawCase {
  float center;  // zero span on a carrier there
  double level;
};

class LevelLaw : public ::testing::TestWithParam<LawCase> {};

TEST_P(LevelLaw, CarrierIsDrawnOnTheGraticuleRowOfItsLevel) {
  const LawCase c = GetParam();
  SimRig sim(QuietScene({{c.center, c.level}}), c.center, 0.0f);
  int16_t sample = sim.Sweep(1)[0];
  // The correction must come from the band the unit was swept in, or it would not cancel the
  // response in the sample.
  int band = c.center < 1000.0f ? 0 : 1;
  int row = DrawnRow(sample, ResponseUnits(band, c.center));
  // One dB is 15.36 in the corrected value and 4 rows on the screen, so -20 dBm belongs on row
  // 130. One count is about one row, hence the tolerance.
  EXPECT_NEAR(row, 50 - 4 * c.level, 1.0) << "sample " << sample;
}

INSTANTIATE_TEST_SUITE_P(BothBands, LevelLaw,
                         ::testing::Values(LawCase{100, 0}, LawCase{300, -20}, LawCase{700, -50}, LawCase{900, -80},
                                           LawCase{1200, -10}, LawCase{1500, -40}, LawCase{2000, -70},
                                           LawCase{2400, -30}),
                         [](const auto& info) {
                           return "At" + testing::NumberName(info.param.center) + "MHz" +
                                  testing::NumberName(info.param.level) + "dBm";
                         });

TEST(SimulatedRfUnit, ReadBeforeAnyFrameGivesZeroAndIsReported) {
  testing::LinkRig rig;
  SimulatedRfUnit unit(DefaultScene());
  EXPECT_EQ(ReadSample(rig.LinkOver(unit)), 0);
  EXPECT_EQ(unit.checker().Count(ProtocolChecker::ReadBeforeFrame), 1);
  EXPECT_NE(unit.ProtocolSummary().find("before any setup frame"), std::string::npos);
}

// Both sweeps run on one unit, so the second frame also has to follow finished reads without a
// complaint. The counts add up over them: 1002 + 10 reads. Only the band byte changes for the
// second frame.
TEST(SimulatedRfUnit, CheckerIsSilentForTheProgramsSequences) {
  SimRig sim(DefaultScene(), 500.0f, 100.0f);
  sim.Sweep(1002);
  sim.s.band = 1;
  sim.Sweep(10);
  EXPECT_EQ(sim.unit.checker().Total(), 0);
  EXPECT_EQ(sim.unit.ProtocolSummary(), "");
  EXPECT_EQ(sim.unit.checker().framesSeen(), 2);
  EXPECT_EQ(sim.unit.checker().readsSeen(), 1012);
}

// Between entries 100 MHz apart the value runs linearly: 437 MHz lies 37 % of the way from 120 to
// 114. Past the last loaded entry it falls to 0 within 100 MHz, so 1250 MHz gives half of 72.
// Below 0 MHz the first slope is carried on, to 145.8 at -30 MHz.
TEST(ResponseUnits, InterpolatesTheShippedTableAndFadesOut) {
  EXPECT_DOUBLE_EQ(ResponseUnits(0, 0.0), 144.0);
  EXPECT_DOUBLE_EQ(ResponseUnits(0, 437.0), 120.0 - 6.0 * 0.37);
  EXPECT_DOUBLE_EQ(ResponseUnits(0, 1250.0), 36.0);
  EXPECT_DOUBLE_EQ(ResponseUnits(0, 1350.0), 0.0);
  EXPECT_DOUBLE_EQ(ResponseUnits(1, 1000.0), 72.0);
  EXPECT_DOUBLE_EQ(ResponseUnits(1, 2200.0), -6.0);
  EXPECT_DOUBLE_EQ(ResponseUnits(1, 2250.0), -3.0);
  EXPECT_DOUBLE_EQ(ResponseUnits(1, 3000.0), 0.0);
  EXPECT_DOUBLE_EQ(ResponseUnits(0, -30.0), 144.0 - 6.0 * -0.3);
}

}  // namespace
}  // namespace dsa98
