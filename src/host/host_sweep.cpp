#include "host/host_sweep.h"

#include <algorithm>

#include "runtime/conversions.h"

namespace dsa98 {

namespace {

constexpr double kChannelMHz = 0.025;
constexpr int kLastSampleNumber = 20000;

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

PlotGeometry AnalyzerPlot() {
  PlotGeometry plot;
  plot.plotLeft = 80;
  plot.plotTop = 50;
  plot.plotRight = 580;
  plot.plotBottom = 370;
  plot.plotHeight = 320;
  return plot;
}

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

// The row as BarRow computes it, in the same single-precision steps, before its rounding.
Level LevelOf(int16_t value, int16_t bias, const PlotGeometry& plot) {
  float t = static_cast<float>(value) * 2.5f;
  t = t / 1024.0f;
  float u = 1.0f - t;
  u = u * static_cast<float>(plot.plotHeight);
  u = u / 3.0f;
  u = u + static_cast<float>(bias);
  if (plot.plotHeight <= 0) return {};  // no plot yet
  const double row = u;
  const double drawn = RoundToInt16(std::clamp(row, -32768.0, 32767.0));
  Level level;
  level.db = kTopLineDb - (row - plot.plotTop) * kDbPerDivision * 8.0 / plot.plotHeight;
  if (drawn < plot.plotTop) level.place = ScalePlace::Above;
  else if (drawn > plot.plotBottom) level.place = ScalePlace::Below;
  return level;
}

LevelTrace LevelsOf(const SweepRecord& record) {
  LevelTrace levels{};
  for (int i = 0; i < kColumns; ++i) levels[i] = LevelOf(record.trace[i], record.sweep.bias, record.plot).db;
  return levels;
}

double RowOfLevel(double db, const PlotGeometry& plot) {
  if (plot.plotHeight <= 0) return plot.plotTop;
  return plot.plotTop + (kTopLineDb - db) * plot.plotHeight / (kDbPerDivision * 8.0);
}

}  // namespace dsa98
