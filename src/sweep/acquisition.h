// One sweep's measurement: setup frame, samples, per-column peak and correction.
#pragma once

#include <cstdint>

namespace dsa98 {

struct Program;

void BeginSweep(Program& p);
void AcquireColumn(Program& p, int16_t column);

}  // namespace dsa98
