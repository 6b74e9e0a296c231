// The frequency-response correction of BASE.DAT, in trace units, for each band.
#pragma once

#include <array>
#include <cstdint>

#include "model/sweep_settings.h"

namespace dsa98 {

using CalTable = std::array<std::array<int16_t, 16>, 2>;  // band 0..1 x entry 0..15, 100 MHz apart

// The frequency of a column's first sample in whole MHz, counted from the start of its band's
// table (band 1 starts at 1000 MHz). An int16: beyond it, the overflow error.
int16_t ColumnTableMHz(const SweepSettings& s, int16_t firstStep);

}  // namespace dsa98
