// What the host layer reads off a sweep: the frequencies of samples and columns from the plan,
// and the level on the scale of a trace value from its bar row.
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

TEST(HostSweepTest, SamplesFollowThePllFromTheStartWordAndColumnsTheirFirstSample) {
  // 450..550 MHz in band 0: PLL word 74000 (1850 MHz) less the IF of 1400, 50 kHz a step, 4 a column.
  const SweepSettings s = Planned(500, 100);
  ASSERT_EQ(s.pllStartWord, 74000.0f);
  EXPECT_NEAR(SampleMHz(s, 1), 450.0, 1e-9);
  EXPECT_NEAR(SampleMHz(s, 2), 450.05, 1e-9);
  EXPECT_NEAR(ColumnMHz(s, 4, 0), 450.0, 1e-9);
  EXPECT_NEAR(ColumnMHz(s, 4, 250), 500.0, 1e-9);
  EXPECT_NEAR(ColumnMHz(s, 4, 500), 550.0, 1e-9);
  // Band 1 takes the IF of 480: 1450..1550 MHz from word 77200.
  const SweepSettings b1 = Planned(1500, 100);
  ASSERT_EQ(b1.band, 1);
  EXPECT_NEAR(ColumnMHz(b1, 4, 0), 1450.0, 1e-9);
  EXPECT_NEAR(SampleMHz(b1, 4 * 300 + 3), 1510.1, 1e-9);
  // Zero span: every sample at the centre.
  const SweepSettings zero = Planned(800, 0);
  EXPECT_NEAR(SampleMHz(zero, 1), 800.0, 1e-9);
  EXPECT_NEAR(ColumnMHz(zero, 1, 400), 800.0, 1e-9);
}

TEST(HostSweepTest, ThePeakSampleOfAColumnIsItsFirstHighest) {
  SweepRecord record;
  record.samplesPerColumn = 4;
  record.samples.assign(4 * 501 + 1, 0);
  // Column 2: samples 9..12.
  record.samples[9] = 100, record.samples[10] = 300, record.samples[11] = 300, record.samples[12] = 200;
  EXPECT_EQ(PeakSampleOf(record, 2), 10);
  EXPECT_EQ(PeakSampleOf(record, 3), 13) << "all equal: the first";
}

struct LevelCase {
  int16_t value;
  int16_t bias;
  double db;
  ScalePlace place;
};

class HostLevelTest : public ::testing::TestWithParam<LevelCase> {};

// The shipped BASE.DAT's offset 400: trace 1753.6 + 15.36 L lies on the row of L dB, 4 rows a dB.
TEST_P(HostLevelTest, TheBarRowReadOnTheScale) {
  const LevelCase& c = GetParam();
  const Level level = LevelOf(c.value, c.bias, AnalyzerPlot());
  EXPECT_NEAR(level.db, c.db, 0.005);
  EXPECT_EQ(level.place, c.place);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, HostLevelTest,
    ::testing::Values(LevelCase{1754, 400, 0.026, ScalePlace::On},         // 1753.6: the top line, 0 dB
                      LevelCase{1293, 400, -29.99, ScalePlace::On},        // -30 dBm
                      LevelCase{525, 400, -79.99, ScalePlace::On},         // the bottom edge, -80 dB
                      LevelCase{1800, 400, 3.02, ScalePlace::Above},       // row 38, cut at the top
                      LevelCase{1760, 400, 0.42, ScalePlace::Above},       // row 48.3 rounds to 48
                      LevelCase{480, 400, -82.92, ScalePlace::Below},      // row 381: drawn at the base row
                      LevelCase{0, 263, -79.92, ScalePlace::On},           // row 369.67 rounds to 370
                      LevelCase{0, 264, -80.17, ScalePlace::Below}),       // row 370.67 rounds to 371
    [](const auto& info) {
      return "Value" + testing::NumberName(info.param.value) + "Bias" + testing::NumberName(info.param.bias);
    });

TEST(HostSweepTest, ALevelGoesBackToItsRow) {
  const PlotGeometry plot = AnalyzerPlot();
  EXPECT_DOUBLE_EQ(RowOfLevel(0, plot), 50);
  EXPECT_DOUBLE_EQ(RowOfLevel(-10, plot), 90);
  EXPECT_DOUBLE_EQ(RowOfLevel(-80, plot), 370);
}

}  // namespace
}  // namespace dsa98
