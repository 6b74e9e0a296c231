// One sweep in batch or sequential drawing, and the bar of a trace value.
#pragma once

#include <cstdint>

namespace dsa98 {

struct Program;

int16_t BarRow(const Program& p, int16_t value);
// The bars of a batch sweep's columns 1..500, from the trace.
void DrawBars(Program& p);
void SweepBatch(Program& p);
void SweepSequential(Program& p);

}  // namespace dsa98
