// What the front ends show of the host layer: one view, made whole when something changed and
// never changed after, so that any thread may read it while the layer goes on.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_markers.h"
#include "host/host_sweep.h"
#include "model/level_model.h"
#include "model/plot_geometry.h"

namespace dsa98 {

inline constexpr int kWaterfallRows = 64;
using WaterfallRow = std::array<uint8_t, kColumns>;  // 0: no level; 1..255: the scale's bottom edge to its top line

// A marker as the view shows it; the reference R has no number.
struct ShownMarker {
  std::optional<int> number;  // 0..3; none: R
  MarkerReading reading;      // R: its fixed frequency and level, on the column that holds it now
  bool active = false;
  std::optional<double> deltaMHz, deltaDb;  // to R, when there is one (not for R itself)
};

// The sweep now: what it counts, how long the last one took, and how far the one under way is.
struct SweepFacts {
  int64_t count = 0;              // whole sweeps drawn
  std::optional<double> seconds;  // the last whole sweep, on the analyzer's clock
  double stepKHz = 0;             // the PLL step (0 in zero span)
  int samplesPerColumn = 0;
  SweepMode mode = SweepMode::None;
  // A sweep under way that takes more than a second: the share done and the time left.
  std::optional<double> progress, secondsLeft;
};

// The analyzer's turn, as far as the readout tells of it.
enum class AnalyzerTurn : uint8_t { Sweeping, Prompt, Pause, KeyWait };

struct HostView {
  bool haveSweep = false;  // a sweep, or in sequential drawing a column, has been seen
  PlotGeometry plot{};
  int firstBarColumn = 1;
  std::array<double, kColumns> columnMHz{};  // each column's frequency (its highest sample's)
  // The level scale as it stands for what the screen shows.
  LevelModel levels{LevelReference{}, LevelCalibration{}, PlotBox()};
  SweepSettings scale{};  // the settings of the sweep on the screen: display offset, attenuators
  double topLineDbm = 0;
  bool compensated = true;
  std::optional<MarkerReading> peak;
  std::vector<ShownMarker> markers;  // M1..M4 that are on, then R
  std::optional<int> referenceFrom;  // the marker R was taken from (0..3), while there is R
  // The traces that are on (and have a sweep), in dBm; the reference is NaN where it has no point.
  std::optional<LevelTrace> maxHold, minHold, average, reference;
  bool maxHoldOn = false, minHoldOn = false, averageOn = false, referenceOn = false;
  int averaged = 0, averageCount = 0;
  std::string referenceSource;
  SweepFacts sweepFacts;
  AnalyzerTurn turn = AnalyzerTurn::Sweeping;
  std::optional<std::string> entry;  // the strip's entry while it is open: its prompt and what is typed
  bool layerShown = true;  // markers and traces over the plot
  bool helpShown = false;
  std::vector<std::string> help;  // while shown
  std::string csv;                // the --csv file, or empty
  std::string workdir;            // as shown
  bool pointer = false;           // the marker can be clicked (a window)
  std::string status;             // the last thing the layer did, for the readout
  bool waterfall = false;
  std::vector<WaterfallRow> waterfallRows;  // newest first
  int64_t sweeps = 0;
};

// The row of the plot (exact, not clipped) where a level lies on the scale of the view.
double RowOfLevel(double dbm, const HostView& view);

}  // namespace dsa98
