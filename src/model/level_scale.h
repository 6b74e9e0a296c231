// The level scale of the plot: the row that a trace value's bar reaches, and what a row reads on
// the graticule's scale (0 dB on the top line, 10 dB a division, eight divisions down to -80 dB on
// the bottom edge).
#pragma once

#include <cstdint>

#include "model/plot_geometry.h"

namespace dsa98 {

inline constexpr int16_t kScaleDivisions = 8;
inline constexpr int16_t kDbPerDivision = 10;
inline constexpr int16_t kTopLineDb = 0;
inline constexpr int16_t kBottomEdgeDb = kTopLineDb - kScaleDivisions * kDbPerDivision;

// The row of a trace value on a plot.
struct ScaleRow {
  float exact;      // in the analyzer's single-precision steps, before rounding
  int16_t rounded;  // to the nearest row, halves to even; held within int16
};

// With this display offset on a plot this high: the value 0 lies plotHeight / 3 rows below the
// row `bias`, and each unit of the value raises the row by 2.5 x plotHeight / (1024 x 3).
ScaleRow ScaleRowOf(int16_t value, int16_t bias, int16_t plotHeight);

// The level that a row reads on the plot's scale, and the row of a level; neither rounded nor
// clipped. A plot of no height (none drawn yet) reads 0 dB on its top row.
double ScaleDbOfRow(double row, const PlotGeometry& plot);
double RowOfScaleDb(double db, const PlotGeometry& plot);

}  // namespace dsa98
