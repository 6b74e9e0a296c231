// The level model: the level at the input of a trace value from BASE.DAT's display offset,
// whatever the offset shown now, the attenuators' change made up for (or said not to be), the
// operator's offset added; and the scale as it stands, the same law the other way round.
#include "model/level_model.h"

#include <gtest/gtest.h>

#include "support/shipped_base_dat.h"

namespace dsa98 {
namespace {

// The shipped BASE.DAT: offset 400, ATTcs 20, ATTuv 10. A value v is (v - 1753.6) / 15.36 dBm.
LevelReference Shipped() {
  const testing::BaseDatFigures& f = testing::ShippedBaseDat();
  return LevelReference{static_cast<int16_t>(f.bias), static_cast<int16_t>(f.attCs), static_cast<int16_t>(f.attUv)};
}

SweepSettings At(int16_t bias, int16_t attUv, int16_t attCs = 20) {
  SweepSettings s{};
  s.bias = bias;
  s.attUv = attUv;
  s.attCs = attCs;
  return s;
}

TEST(LevelModelTest, TheShippedFileReadsDbmOnTheScale) {
  ASSERT_EQ(Shipped(), (LevelReference{400, 20, 10}));
  const LevelModel model(Shipped(), LevelCalibration{1.0, 0}, PlotBox());
  for (const auto& [value, dbm] : {std::pair{1754, 0.026}, {1293, -29.99}, {525, -79.99}, {0, -114.17}})
    EXPECT_NEAR(model.LevelOf(static_cast<int16_t>(value), At(400, 10)).dbm, dbm, 0.005) << value;
  EXPECT_DOUBLE_EQ(model.TopLineDbm(At(400, 10)), 0);
  EXPECT_DOUBLE_EQ(model.RowOf(-10, At(400, 10)), 90) << "4 rows a dB from the top line at row 50";
  EXPECT_DOUBLE_EQ(model.RowOf(-80, At(400, 10)), 370);
}

// The display offset moves the picture, not the level: 40 rows lower is 10 dB more on the top line.
TEST(LevelModelTest, TheDisplayOffsetMovesTheScaleNotTheLevel) {
  const LevelModel model(Shipped(), LevelCalibration{1.0, 0}, PlotBox());
  for (int16_t bias : {100, 360, 400, 440, 999}) {
    EXPECT_DOUBLE_EQ(model.LevelOf(1293, At(bias, 10)).dbm, model.LevelOf(1293, At(400, 10)).dbm) << bias;
    EXPECT_DOUBLE_EQ(model.TopLineDbm(At(bias, 10)), (bias - 400) / 4.0) << bias;
    // The level lies on the row of the value's bar at that offset.
    EXPECT_NEAR(model.RowOf(model.LevelOf(1293, At(bias, 10)).dbm, At(bias, 10)), ScaleRowOf(1293, bias, 320).exact, 1e-3);
  }
}

struct AttenuatorCase {
  const char* name;
  std::optional<double> stepDb;
  int16_t attUv, attCs;
  double addedDb;
  bool compensated;
};

class LevelModelAttenuatorTest : public ::testing::TestWithParam<AttenuatorCase> {};

// More attenuation takes the signal down; the model adds it back at the step it is told, for
// both attenuators; without a step it cannot, unless the attenuators are BASE.DAT's.
TEST_P(LevelModelAttenuatorTest, TheChangeSinceBaseDatIsMadeUpFor) {
  const AttenuatorCase& c = GetParam();
  const LevelModel model(Shipped(), LevelCalibration{c.stepDb, 0}, PlotBox());
  const double base = LevelModel(Shipped(), LevelCalibration{}, PlotBox()).LevelOf(1293, At(400, 10)).dbm;
  const InputLevel level = model.LevelOf(1293, At(400, c.attUv, c.attCs));
  EXPECT_NEAR(level.dbm - base, c.addedDb, 1e-12);
  EXPECT_EQ(level.compensated, c.compensated);
  EXPECT_EQ(model.Compensated(At(400, c.attUv, c.attCs)), c.compensated);
  EXPECT_NEAR(model.TopLineDbm(At(400, c.attUv, c.attCs)), c.addedDb, 1e-12) << "the top line means as much more";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LevelModelAttenuatorTest,
    ::testing::Values(AttenuatorCase{"AtBaseDat", 1.0, 10, 20, 0, true},
                      AttenuatorCase{"FivePlus", 1.0, 15, 20, 5, true},
                      AttenuatorCase{"FiveMinus", 1.0, 5, 20, -5, true},
                      AttenuatorCase{"BothAtHalfADb", 0.5, 14, 22, 3, true},
                      AttenuatorCase{"UnknownAtBaseDat", std::nullopt, 10, 20, 0, true},
                      AttenuatorCase{"UnknownAfterPlus", std::nullopt, 15, 20, 0, false},
                      AttenuatorCase{"FarBeyond", 1.0, 32767, -32768, (32767 - 10) + (-32768 - 20), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelModelTest, TheOperatorsOffsetIsAddedExactly) {
  const LevelModel plain(Shipped(), LevelCalibration{1.0, 0}, PlotBox());
  const LevelModel offset(Shipped(), LevelCalibration{1.0, 20.5}, PlotBox());
  for (int16_t value : {0, 525, 1293, 4092}) {
    EXPECT_DOUBLE_EQ(offset.LevelOf(value, At(420, 13)).dbm - plain.LevelOf(value, At(420, 13)).dbm, 20.5);
  }
  EXPECT_DOUBLE_EQ(offset.TopLineDbm(At(400, 10)), 20.5);
  EXPECT_DOUBLE_EQ(offset.RowOf(20.5, At(400, 10)), 50);
}

// A sample of a column takes the column's correction: its level lies below the column's by its
// distance to the column's highest sample, 15.36 values a dB.
TEST(LevelModelTest, ASampleTakesItsColumnsCorrection) {
  const LevelModel model(Shipped(), LevelCalibration{1.0, 0}, PlotBox());
  const double column = model.LevelOf(1293, At(400, 10)).dbm;  // peak 1200 + correction 93
  EXPECT_DOUBLE_EQ(model.SampleLevelOf(1200, 1200, 1293, At(400, 10)).dbm, column);
  EXPECT_NEAR(model.SampleLevelOf(1200 - 154, 1200, 1293, At(400, 10)).dbm, column - 10, 0.03);
}

TEST(LevelModelTest, APlotOfNoHeightStandsForTheAnalyzersBox) {
  const LevelModel model(Shipped(), LevelCalibration{}, PlotGeometry{});
  EXPECT_EQ(model.plot().plotHeight, 320);
  EXPECT_NEAR(model.LevelOf(1293, At(400, 10)).dbm, -29.99, 0.005);
}

}  // namespace
}  // namespace dsa98
