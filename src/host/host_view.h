// What the front ends show of the host layer: one view, made whole when something changed and
// never changed after, so that any thread may read it while the layer goes on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_sweep.h"
#include "model/plot_geometry.h"

namespace dsa98 {

struct MarkerReading {
  int column = 0;
  double mhz = 0;  // of the column's highest sample
  Level level;
};

inline constexpr int kWaterfallRows = 64;
using WaterfallRow = std::array<uint8_t, kColumns>;  // 0: no level; 1..255: -80..0 dB

struct HostView {
  bool haveSweep = false;  // a sweep, or in sequential drawing a column, has been seen
  PlotGeometry plot{};
  int firstBarColumn = 1;
  std::array<double, kColumns> columnMHz{};
  std::optional<MarkerReading> peak, marker;
  // The traces that are on (and have a sweep), in dB on the scale; the reference is NaN where it
  // has no point.
  std::optional<LevelTrace> maxHold, minHold, average, reference;
  bool maxHoldOn = false, minHoldOn = false, averageOn = false, referenceOn = false;
  int averaged = 0, averageCount = 0;
  std::string referenceSource;
  bool layerShown = true;  // markers and traces over the plot
  bool helpShown = false;
  std::vector<std::string> help;  // while shown
  std::string csv;                // the --csv file, or empty
  bool pointer = false;           // the marker can be clicked (a window)
  std::string status;             // the last thing the layer did, for the readout
  bool waterfall = false;
  std::vector<WaterfallRow> waterfallRows;  // newest first
  int64_t sweeps = 0;
};

}  // namespace dsa98
