// One sweep in batch or sequential drawing, and the bar of a trace value.
#pragma once

#include <cstdint>

namespace dsa98 {

class Console;
struct AnalyzerState;
struct PlotGeometry;
struct SweepRun;

// The row of the top of the bar of a trace value with this display offset.
int16_t BarRow(int16_t value, int16_t bias, const PlotGeometry& plot);
// The row every bar stands on: three rows above the bottom edge.
int16_t BaseRow(const PlotGeometry& plot);
// The bars of a batch sweep's columns 1..500, from the trace.
void DrawBars(Console& console, const AnalyzerState& a);
void SweepBatch(SweepRun& run);
void SweepSequential(SweepRun& run);

}  // namespace dsa98
