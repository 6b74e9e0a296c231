// One sweep's measurement: setup frame, samples, per-column peak and correction.
#pragma once

#include <cstdint>

namespace dsa98 {

struct SweepRun;

void BeginSweep(SweepRun& run);
void AcquireColumn(SweepRun& run, int16_t column);

}  // namespace dsa98
