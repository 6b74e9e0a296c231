// The frequency-response correction of BASE.DAT, in trace units, for each band.
#pragma once

#include <array>
#include <cstdint>

namespace dsa98 {

using CalTable = std::array<std::array<int16_t, 16>, 2>;  // band 0..1 x entry 0..15, 100 MHz apart

}  // namespace dsa98
