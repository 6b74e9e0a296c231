/*
 * Copies the analyzer's state into a SweepRecord and answers questions about it: which frequency a
 * sample or column stands for, which column holds a frequency, and what level a column shows.
 * Sample numbers start at 1 and columns at 0, and the conversions between them rest on that. A
 * record without samples per column takes separate paths.
 */
#include "host/host_sweep.h"

#include <algorithm>
#include <cmath>

#include "model/sweep_settings.h"

namespace dsa98 {

namespace {

// Multiplied as int, so a large count cannot overflow 16 bits; a count of 0 or less gives no
// samples.
int SampleCount(int16_t samplesPerColumn) {
  return std::clamp(int{samplesPerColumn} * kColumns, 0, kLastSampleNumber);
}

}  // namespace

void SweepRecord::Take(const AnalyzerView& view) {
  sweep = view.sweep;
  plot = view.plot;
  samplesPerColumn = view.samplesPerColumn;
  trace = view.trace;
  const int count = SampleCount(samplesPerColumn);
  // One more than the count, because index 0 is unused and sample k sits at index k.
  samples.assign(view.samples.begin(), view.samples.begin() + count + 1);
  levelReference = view.levelReference;
}

PlotGeometry AnalyzerPlot() { return PlotBox(); }

double SampleMHz(const SweepSettings& sweep, int sampleNumber) {
  const double channel = double{sweep.pllStartWord} + double(sampleNumber - 1) * sweep.stepMultiple;
  return channel * kChannelMHz - double{sweep.ifOffsetMHz};
}

ColumnSpan ColumnSpanOf(const SweepSettings& sweep, int16_t samplesPerColumn, int column) {
  if (samplesPerColumn <= 0) {
    const double at = double{sweep.startMHz} + double{sweep.spanMHz} * column / kLastColumn;
    return {at, at};
  }
  // With 4 samples per column, column 3 holds samples 13 to 16.
  const int first = samplesPerColumn * column + 1;
  return {SampleMHz(sweep, first), SampleMHz(sweep, first + samplesPerColumn - 1)};
}

int PeakSampleOf(const SweepRecord& record, int column) {
  const int q = record.samplesPerColumn;
  const int first = q * column + 1;
  int best = first;
  // The second bound matters when fewer samples were recorded than the columns would hold.
  for (int k = first; k < first + q && k < static_cast<int>(record.samples.size()); ++k)
    if (record.samples[k] > record.samples[best]) best = k;
  return best;
}

double ColumnMHz(const SweepRecord& record, int column) {
  if (record.samplesPerColumn <= 0) return ColumnSpanOf(record.sweep, record.samplesPerColumn, column).startMHz;
  return SampleMHz(record.sweep, PeakSampleOf(record, column));
}

std::optional<int> ColumnAt(const SweepRecord& record, double mhz, int held) {
  const SweepSettings& s = record.sweep;
  const int q = record.samplesPerColumn;
  if (q <= 0) return std::nullopt;
  const double fromFirst = (mhz - SampleMHz(s, 1)) / kChannelMHz;
  if (s.stepMultiple == 0) {
    // At zero span every column has the same frequency, so nothing can be divided by the step;
    // half a channel either way still counts as a hit.
    if (std::fabs(fromFirst) > 0.5) return std::nullopt;
    return std::clamp(held, 0, kLastColumn);
  }
  // With a step of 2 channels, 8.3 channels above the first sample is 4.15 steps, so sample 5; at
  // 4 samples per column that is column 1.
  const double k = std::round(fromFirst / s.stepMultiple) + 1;
  // Tested as a double before the cast, and written so that NaN fails too.
  if (!(k >= 1 && k <= static_cast<double>(q) * kColumns)) return std::nullopt;
  return static_cast<int>(k - 1) / q;
}

LevelModel LevelModelOf(const SweepRecord& record, const LevelCalibration& calibration) {
  return LevelModel(record.levelReference, calibration, record.plot);
}

Level ColumnLevel(const LevelModel& model, const SweepRecord& record, int column) {
  const int16_t value = record.trace[column];
  const InputLevel input = model.LevelOf(value, record.sweep);
  Level level{input.dbm, ScalePlace::On, input.compensated};
  const PlotGeometry& plot = model.plot();
  const int16_t row = ScaleRowOf(value, record.sweep.bias, plot.plotHeight).rounded;
  // Rows count downwards, so a smaller row than the top one is above the plot. The place only
  // marks the cut; dbm stays as the model gave it.
  if (row < plot.plotTop) level.place = ScalePlace::Above;
  else if (row > plot.plotBottom) level.place = ScalePlace::Below;
  return level;
}

LevelTrace LevelsOf(const LevelModel& model, const SweepRecord& record) {
  LevelTrace levels{};
  for (int i = 0; i < kColumns; ++i) levels[i] = model.LevelOf(record.trace[i], record.sweep).dbm;
  return levels;
}

}  // namespace dsa98
