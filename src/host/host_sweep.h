// What the host layer keeps of a sweep, and what the screen means for it: the frequency of every
// column and sample, and the level on the scale that a column's bar shows.
//
// Frequencies follow the RF unit's PLL: sample k (1, 2, ...) of a sweep is taken at the PLL
// channel pllStartWord + (k - 1) x stepMultiple of 25 kHz, that is at the RF frequency of that
// channel less the band's IF offset. Column i holds the samples q i + 1 .. q i + q and is named by
// its first one, the frequency the analyzer's own correction and frequency scale use.
//
// Levels follow the bar: the row of a trace value on the analyzer's level scale, before it is
// rounded, read on the graticule with 0 dB on the top line and 10 dB a division (8 divisions down
// to the bottom edge, -80 dB). With the shipped BASE.DAT that is the level in dBm at the RF input; in
// general it is the level of the scale that BASE.DAT's display offset sets.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/level_scale.h"
#include "model/plot_geometry.h"
#include "model/sweep_observer.h"
#include "model/sweep_settings.h"
#include "model/trace.h"

namespace dsa98 {

using LevelTrace = std::array<double, kColumns>;  // dB on the scale, one per column

// Where a bar ends: on the scale, or clipped at its top or bottom edge.
enum class ScalePlace : uint8_t { On, Above, Below };

struct Level {
  double db = 0;  // beyond the scale: what the scale's law gives there
  ScalePlace place = ScalePlace::On;
  friend bool operator==(const Level&, const Level&) = default;
};

// A copy of what the analyzer had after a sweep (or, in sequential drawing, so far).
struct SweepRecord {
  SweepSettings sweep{};
  PlotGeometry plot{};
  int16_t samplesPerColumn = 0;
  Trace trace{};
  std::vector<int16_t> samples;  // by sample number; [0] unused

  // What the analyzer has now, into this record, keeping its storage.
  void Take(const AnalyzerView& view);
  // The first column with a bar: column 0 gets none in batch drawing.
  int FirstBarColumn() const { return sweep.sweepMode == SweepMode::Sequential ? 0 : 1; }
};

double SampleMHz(const SweepSettings& sweep, int sampleNumber);
double ColumnMHz(const SweepSettings& sweep, int16_t samplesPerColumn, int column);
// The sample of the column with the highest value (the first of equal ones), by its number; the
// column's first sample when it has none recorded.
int PeakSampleOf(const SweepRecord& record, int column);

// The plot the analyzer draws on (its display tables never change): for what is read before its
// first sweep, and for the values of a TEST.PRN.
PlotGeometry AnalyzerPlot();

// The level of a trace value with this display offset on this plot.
Level LevelOf(int16_t value, int16_t bias, const PlotGeometry& plot);
LevelTrace LevelsOf(const SweepRecord& record);
// The pixel row of a level on the plot (not rounded, not clipped).
double RowOfLevel(double db, const PlotGeometry& plot);

}  // namespace dsa98
