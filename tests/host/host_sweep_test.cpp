// What the host layer reads off a sweep: the frequencies of samples and columns from the plan,
// the column that holds a frequency, and the level of a column with where its bar ends.
#include "host/host_sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/planning.h"
#include "support/case_names.h"

namespace dsa98 {
namespace {

SweepSettings Planned(float centerMHz, float spanMHz) {
  SweepSettings s;
  s.centerMHz = centerMHz;
  s.spanRequestMHz = spanMHz;
  ChooseBand(s);
  PlanNextSweep(s);
  return s;
}

TEST(HostSweepTest, SamplesFollowThePllFromTheStartWordAndColumnsSpanTheirSamples) {
  // 450..550 MHz in band 0: PLL word 74000 (1850 MHz) less the IF of 1400, 50 kHz a step, 4 a column.
  const SweepSettings s = Planned(500, 100);
  ASSERT_EQ(s.pllStartWord, 74000.0f);
  EXPECT_NEAR(SampleMHz(s, 1), 450.0, 1e-9);
  EXPECT_NEAR(SampleMHz(s, 2), 450.05, 1e-9);
  EXPECT_NEAR(ColumnSpanOf(s, 4, 0).startMHz, 450.0, 1e-9);
  EXPECT_NEAR(ColumnSpanOf(s, 4, 0).stopMHz, 450.15, 1e-9);
  EXPECT_NEAR(ColumnSpanOf(s, 4, 250).startMHz, 500.0, 1e-9);
  EXPECT_NEAR(ColumnSpanOf(s, 4, 500).stopMHz, 550.15, 1e-9);
  // Band 1 takes the IF of 480: 1450..1550 MHz from word 77200.
  const SweepSettings b1 = Planned(1500, 100);
  ASSERT_EQ(b1.band, 1);
  EXPECT_NEAR(ColumnSpanOf(b1, 4, 0).startMHz, 1450.0, 1e-9);
  EXPECT_NEAR(SampleMHz(b1, 4 * 300 + 3), 1510.1, 1e-9);
  // Zero span: every sample at the centre.
  const SweepSettings zero = Planned(800, 0);
  EXPECT_NEAR(SampleMHz(zero, 1), 800.0, 1e-9);
  EXPECT_NEAR(ColumnSpanOf(zero, 1, 400).stopMHz, 800.0, 1e-9);
}

// A column's frequency is that of its highest sample (the first of equal ones).
TEST(HostSweepTest, AColumnsFrequencyIsItsHighestSamples) {
  SweepRecord record;
  record.sweep = Planned(500, 100);
  record.samplesPerColumn = 4;
  record.samples.assign(4 * 501 + 1, 0);
  // Column 2: samples 9..12 at 450.40 .. 450.55 MHz.
  record.samples[9] = 100, record.samples[10] = 300, record.samples[11] = 300, record.samples[12] = 200;
  EXPECT_EQ(PeakSampleOf(record, 2), 10);
  EXPECT_NEAR(ColumnMHz(record, 2), 450.45, 1e-9);
  EXPECT_EQ(PeakSampleOf(record, 3), 13) << "all equal: the first";
  EXPECT_NEAR(ColumnMHz(record, 3), 450.6, 1e-9);
}

TEST(HostSweepTest, TheColumnThatHoldsAFrequency) {
  SweepRecord record;
  record.sweep = Planned(500, 100);
  record.samplesPerColumn = 4;
  EXPECT_EQ(ColumnAt(record, 450.0, 0), 0);
  EXPECT_EQ(ColumnAt(record, 450.16, 0), 0) << "nearest sample 450.15, the column's last";
  EXPECT_EQ(ColumnAt(record, 450.18, 0), 1);
  EXPECT_EQ(ColumnAt(record, 500.1, 0), 250);
  EXPECT_EQ(ColumnAt(record, 550.17, 0), 500);
  EXPECT_EQ(ColumnAt(record, 449.98, 0), 0) << "within half a step of the first sample";
  EXPECT_EQ(ColumnAt(record, 449.97, 0), std::nullopt);
  EXPECT_EQ(ColumnAt(record, 550.18, 0), std::nullopt);
  record.sweep = Planned(800, 0);
  record.samplesPerColumn = 1;
  EXPECT_EQ(ColumnAt(record, 800.0, 123), 123) << "zero span: the column held";
  EXPECT_EQ(ColumnAt(record, 800.1, 123), std::nullopt);
}

struct LevelCase {
  int16_t value;
  int16_t bias;
  double dbm;
  ScalePlace place;
};

class HostLevelTest : public ::testing::TestWithParam<LevelCase> {};

// The shipped BASE.DAT's offset 400: trace 1753.6 + 15.36 L is L dBm, whatever offset the screen
// shows it at; where its bar ends depends on that offset.
TEST_P(HostLevelTest, TheLevelAndWhereTheBarEnds) {
  const LevelCase& c = GetParam();
  SweepRecord record;
  record.sweep = Planned(500, 100);
  record.sweep.bias = c.bias;
  record.plot = AnalyzerPlot();
  record.levelReference = LevelReference{400, 20, 10};
  record.sweep.attCs = 20, record.sweep.attUv = 10;
  record.trace[7] = c.value;
  const Level level = ColumnLevel(LevelModelOf(record, LevelCalibration{}), record, 7);
  EXPECT_NEAR(level.dbm, c.dbm, 0.005);
  EXPECT_EQ(level.place, c.place);
  EXPECT_TRUE(level.compensated);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, HostLevelTest,
    ::testing::Values(LevelCase{1754, 400, 0.026, ScalePlace::On},         // 1753.6: the top line, 0 dBm
                      LevelCase{1293, 400, -29.99, ScalePlace::On},        // -30 dBm
                      LevelCase{525, 400, -79.99, ScalePlace::On},         // the bottom edge, -80 dBm
                      LevelCase{1800, 400, 3.02, ScalePlace::Above},       // row 38, cut at the top
                      LevelCase{1760, 400, 0.42, ScalePlace::Above},       // row 48.3 rounds to 48
                      LevelCase{480, 400, -82.92, ScalePlace::Below},      // row 381: drawn at the base row
                      LevelCase{1293, 440, -29.99, ScalePlace::On},        // 10 dB lower on the screen
                      LevelCase{0, 263, -114.17, ScalePlace::On},          // row 369.67 rounds to 370
                      LevelCase{0, 264, -114.17, ScalePlace::Below}),      // row 370.67 rounds to 371
    [](const auto& info) {
      return "Value" + testing::NumberName(info.param.value) + "Bias" + testing::NumberName(info.param.bias);
    });

}  // namespace
}  // namespace dsa98
