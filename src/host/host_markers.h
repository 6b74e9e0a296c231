// The markers' searches on a trace of levels: the highest bar, and the next peak to either side.
#pragma once

#include <optional>

#include "host/host_sweep.h"

namespace dsa98 {

// A peak must stand this far above the lowest level between it and any higher level on each
// side (or the edge), so that the ripple of the noise floor is no peak.
inline constexpr double kPeakExcursionDb = 6.0;

// The column of the highest level from `first` to the last column; the leftmost of equal ones.
int HighestColumn(const LevelTrace& levels, int first);
// The nearest peak strictly left (right) of `from`, among the columns from `first` on.
std::optional<int> NextPeak(const LevelTrace& levels, int from, bool right, int first,
                            double excursionDb = kPeakExcursionDb);

}  // namespace dsa98
