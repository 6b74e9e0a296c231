// One sweep's measurement: setup frame, samples, per-column peak and correction.
#pragma once

#include <cstdint>

namespace dsa98 {

struct Program;
struct SweepSettings;

void BeginSweep(Program& p);
void AcquireColumn(Program& p, int16_t column);
// The frequency of a column's first sample in whole MHz, counted from the start of its band's
// correction table (band 1 starts at 1000 MHz). An int16: beyond it, the overflow error.
int16_t ColumnTableMHz(const SweepSettings& s, int16_t firstStep);

}  // namespace dsa98
