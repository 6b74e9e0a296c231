#include "model/level_model.h"

#include <algorithm>
#include <cstdint>

namespace dsa98 {

namespace {

constexpr double kScaleDb = kDbPerDivision * kScaleDivisions;  // from the top line to the bottom edge

}  // namespace

LevelModel::LevelModel(LevelReference reference, LevelCalibration calibration, const PlotGeometry& plot)
    : reference_(reference), calibration_(calibration), plot_(plot.plotHeight > 0 ? plot : PlotBox()) {}

double LevelModel::DbPerRow() const { return kScaleDb / plot_.plotHeight; }

// The units of both attenuators together; a larger setting takes more off the signal.
double LevelModel::AttenuatorDb(const SweepSettings& at) const {
  if (!calibration_.attStepDb) return 0;
  const int32_t units = (int32_t{at.attUv} - reference_.attUv) + (int32_t{at.attCs} - reference_.attCs);
  return *calibration_.attStepDb * units;
}

bool LevelModel::Compensated(const SweepSettings& at) const {
  return calibration_.attStepDb || (at.attUv == reference_.attUv && at.attCs == reference_.attCs);
}

// What the scale reads for the bar at BASE.DAT's display offset, whatever the offset is now.
InputLevel LevelModel::LevelOf(int16_t value, const SweepSettings& at) const {
  const ScaleRow row = ScaleRowOf(value, reference_.bias, plot_.plotHeight);
  const double scaleDb = ScaleDbOfRow(row.exact, plot_);
  return InputLevel{scaleDb + AttenuatorDb(at) + calibration_.offsetDb, Compensated(at)};
}

InputLevel LevelModel::SampleLevelOf(int16_t sample, int16_t peak, int16_t value, const SweepSettings& at) const {
  const int32_t corrected = int32_t{sample} + (int32_t{value} - peak);
  return LevelOf(static_cast<int16_t>(std::clamp<int32_t>(corrected, INT16_MIN, INT16_MAX)), at);
}

// A display offset larger than BASE.DAT's draws every bar lower, so the top line means more.
double LevelModel::TopLineDbm(const SweepSettings& at) const {
  const double shiftRows = static_cast<double>(at.bias) - reference_.bias;
  return kTopLineDb + shiftRows * DbPerRow() + AttenuatorDb(at) + calibration_.offsetDb;
}

double LevelModel::RowOf(double dbm, const SweepSettings& at) const {
  return plot_.plotTop + (TopLineDbm(at) - dbm) / DbPerRow();
}

}  // namespace dsa98
