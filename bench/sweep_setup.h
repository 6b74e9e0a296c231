// What the benchmarks of whole sweeps start from: the program after its start and the entry of the
// centre 500 MHz and a span, with the delay count the calibration measures with a pass of 25 us,
// the graticule drawn and the plot box as the clip rectangle.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "model/planning.h"
#include "display/graticule.h"
#include "model/plot_geometry.h"
#include "control/program.h"

namespace dsa98 {

inline constexpr int16_t kBenchDelayCount = 100;

inline void SetUpSweep(Program& p, float spanMHz, SweepMode mode) {
  InitDisplayTables(p.state.plot, p.state.glyphRows);
  DrawGraticule(p.console, p.state.plot, p.state.glyphRows);
  p.console.SetClip(kPlotLeft, kPlotTop, kPlotRight, kPlotBottom);
  SweepSettings& s = p.state.sweep;
  s.delayCount = kBenchDelayCount;
  s.sweepMode = mode;
  s.autoStep = 1;
  s.attCs = 20;
  s.attUv = 10;
  s.bias = 400;
  s.centerMHz = 500;
  s.spanRequestMHz = spanMHz;
  ChooseBand(s);
  PlanNextSweep(s);
}

}  // namespace dsa98
