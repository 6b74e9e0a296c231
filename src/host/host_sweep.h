// What the host layer keeps of a sweep, and what it means: the frequency of every sample and
// column, and the level of every column at the RF input.
//
// Frequencies follow the RF unit's PLL: sample k (1, 2, ...) of a sweep is taken at the PLL
// channel pllStartWord + (k - 1) x stepMultiple of 25 kHz, that is at the RF frequency of that
// channel less the band's IF offset. Column i holds the samples q i + 1 .. q i + q; it starts at
// its first sample and stops at its last. A column's frequency, wherever the layer names one (the
// readout, the marker table, the CSV), is that of its highest sample: where the peak of the column
// was measured.
//
// Levels come from the level model (model/level_model.h): dBm at the input, from the column's trace
// value, whatever the display offset, with the attenuators' change since BASE.DAT made up for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/level_model.h"
#include "model/plot_geometry.h"
#include "model/sweep_observer.h"
#include "model/sweep_settings.h"
#include "model/trace.h"

namespace dsa98 {

using LevelTrace = std::array<double, kColumns>;  // dBm at the input, one per column

// Where a column's bar ends on the screen: on the plot, or cut at its top or bottom edge.
enum class ScalePlace : uint8_t { On, Above, Below };

struct Level {
  double dbm = 0;
  ScalePlace place = ScalePlace::On;
  bool compensated = true;  // see InputLevel
  friend bool operator==(const Level&, const Level&) = default;
};

// A copy of what the analyzer had after a sweep (or, in sequential drawing, so far).
struct SweepRecord {
  SweepSettings sweep{};
  PlotGeometry plot{};
  int16_t samplesPerColumn = 0;
  Trace trace{};
  std::vector<int16_t> samples;  // by sample number; [0] unused
  LevelReference levelReference{};

  // What the analyzer has now, into this record, keeping its storage.
  void Take(const AnalyzerView& view);
  // The first column with a bar: column 0 gets none in batch drawing.
  int FirstBarColumn() const { return sweep.sweepMode == SweepMode::Sequential ? 0 : 1; }
};

double SampleMHz(const SweepSettings& sweep, int sampleNumber);

// The frequencies of a column's first and last sample. Without samples (a plan of fewer than 500
// steps) the columns are spread over the span, each a point.
struct ColumnSpan {
  double startMHz = 0, stopMHz = 0;
};
ColumnSpan ColumnSpanOf(const SweepSettings& sweep, int16_t samplesPerColumn, int column);
// The sample of the column with the highest value (the first of equal ones), by its number; the
// column's first sample when it has none recorded.
int PeakSampleOf(const SweepRecord& record, int column);
// The column's frequency: that of its highest sample.
double ColumnMHz(const SweepRecord& record, int column);
// The column that holds the sample nearest to this frequency, if the sweep reaches it (within
// half a step of its first or last sample). A zero-span sweep holds its one frequency everywhere:
// then `held` is the column asked for.
std::optional<int> ColumnAt(const SweepRecord& record, double mhz, int held);

// The plot the analyzer draws on (its display tables never change): for what is read before its
// first sweep.
PlotGeometry AnalyzerPlot();

// The level model of the record's BASE.DAT with the operator's calibration.
LevelModel LevelModelOf(const SweepRecord& record, const LevelCalibration& calibration);
// The level of a column, and where its bar ends with the record's display offset.
Level ColumnLevel(const LevelModel& model, const SweepRecord& record, int column);
LevelTrace LevelsOf(const LevelModel& model, const SweepRecord& record);

}  // namespace dsa98
