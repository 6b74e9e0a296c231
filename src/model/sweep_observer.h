// What lies beside the analyzer may watch its sweeps: it is shown the plan before each sweep,
// what the analyzer has after each drawn column of a sequential sweep and after each whole drawn
// sweep, read-only, and it is told when the analyzer leaves its sweeps for a start or a new entry.
//
// The analyzer does not depend on what the watcher does: the calls hand over const data, return
// nothing and must not throw.
#pragma once

#include <cstdint>

#include "model/level_model.h"
#include "model/plot_geometry.h"
#include "model/sweep_settings.h"
#include "model/trace.h"

namespace dsa98 {

// The analyzer's state as a sweep leaves it.
struct AnalyzerView {
  const SweepSettings& sweep;  // the plan of the sweep, bias and attenuators
  const Trace& trace;          // one corrected value per display column
  const Samples& samples;      // the sweep's raw samples, by sample number 1, 2, ...
  int16_t samplesPerColumn;    // column i holds the samples q i + 1 .. q i + q
  const PlotGeometry& plot;
  const LevelReference& levelReference;  // BASE.DAT's display offset and attenuators as loaded
};

class SweepObserver {
 public:
  virtual ~SweepObserver() = default;
  // Sequential drawing: column (0..500) has just been measured and drawn.
  virtual void ColumnDrawn(const AnalyzerView& view, int16_t column) noexcept = 0;
  // A whole sweep has just been drawn, in either mode, before the run may end after it.
  virtual void SweepDrawn(const AnalyzerView& view) noexcept = 0;
  // The next sweep is planned and about to start.
  virtual void SweepStarting(const AnalyzerView&) noexcept {}
  // The analyzer leaves its sweeps: a full start (key 9, and the first) or a parameter entry
  // (key 0) follows, and what the screen showed of the sweeps is going.
  virtual void SweepsLeft() noexcept {}
};

}  // namespace dsa98
