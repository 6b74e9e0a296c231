// The display columns and the sample store: the trace holds one value a column, the samples one
// value a sample number.
#pragma once

#include <array>
#include <cstdint>

namespace dsa98 {

// 501 display columns, 0..500, one for each pixel column of the plot box. A sweep's plan fills
// them evenly: a column holds stepCount \ kLastColumn samples.
inline constexpr int kLastColumn = 500;
inline constexpr int kColumns = kLastColumn + 1;

// Samples are stored by their number 1, 2, ...; index 0 is never written.
inline constexpr int kLastSampleNumber = 20000;

using Trace = std::array<int16_t, kColumns>;
using Samples = std::array<int16_t, kLastSampleNumber + 1>;

}  // namespace dsa98
