#include "host/host_sweep.h"

#include <algorithm>

#include "model/sweep_settings.h"

namespace dsa98 {

namespace {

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
  samples.assign(view.samples.begin(), view.samples.begin() + count + 1);
}

PlotGeometry AnalyzerPlot() { return PlotBox(); }

double SampleMHz(const SweepSettings& sweep, int sampleNumber) {
  const double channel = double{sweep.pllStartWord} + double(sampleNumber - 1) * sweep.stepMultiple;
  return channel * kChannelMHz - double{sweep.ifOffsetMHz};
}

double ColumnMHz(const SweepSettings& sweep, int16_t samplesPerColumn, int column) {
  // Without samples (a plan of fewer than 500 steps) the columns are spread over the span.
  if (samplesPerColumn <= 0) return double{sweep.startMHz} + double{sweep.spanMHz} * column / kLastColumn;
  return SampleMHz(sweep, samplesPerColumn * column + 1);
}

int PeakSampleOf(const SweepRecord& record, int column) {
  const int q = record.samplesPerColumn;
  const int first = q * column + 1;
  int best = first;
  for (int k = first; k < first + q && k < static_cast<int>(record.samples.size()); ++k)
    if (record.samples[k] > record.samples[best]) best = k;
  return best;
}

// The row before its rounding, read on the scale; the rounded row tells where the bar ends.
Level LevelOf(int16_t value, int16_t bias, const PlotGeometry& plot) {
  if (plot.plotHeight <= 0) return {};  // no plot yet
  const ScaleRow row = ScaleRowOf(value, bias, plot.plotHeight);
  Level level;
  level.db = ScaleDbOfRow(row.exact, plot);
  if (row.rounded < plot.plotTop) level.place = ScalePlace::Above;
  else if (row.rounded > plot.plotBottom) level.place = ScalePlace::Below;
  return level;
}

LevelTrace LevelsOf(const SweepRecord& record) {
  LevelTrace levels{};
  for (int i = 0; i < kColumns; ++i) levels[i] = LevelOf(record.trace[i], record.sweep.bias, record.plot).db;
  return levels;
}

double RowOfLevel(double db, const PlotGeometry& plot) { return RowOfScaleDb(db, plot); }

}  // namespace dsa98
