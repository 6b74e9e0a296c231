#include "host/host_markers.h"

#include <algorithm>
#include <limits>

namespace dsa98 {

namespace {

// How far the trace falls from column `at` going in one direction before it rises above the
// level at `at` (or reaches the edge). A column at the edge has nothing to fall to on that side,
// and that side does not count against it.
double DropToward(const LevelTrace& levels, int at, int step, int first) {
  if (at + step < first || at + step > kLastColumn) return std::numeric_limits<double>::infinity();
  double lowest = levels[at];
  for (int i = at + step; i >= first && i <= kLastColumn; i += step) {
    if (levels[i] > levels[at]) break;
    lowest = std::min(lowest, levels[i]);
  }
  return levels[at] - lowest;
}

// A local maximum that stands out on both sides. Of a run of equal levels only its leftmost
// column counts, so that a flat top is one peak.
bool IsPeak(const LevelTrace& levels, int at, int first, double excursionDb) {
  if (at > first && levels[at - 1] >= levels[at]) return false;
  if (at < kLastColumn && levels[at + 1] > levels[at]) return false;
  return DropToward(levels, at, -1, first) >= excursionDb && DropToward(levels, at, 1, first) >= excursionDb;
}

}  // namespace

int HighestColumn(const LevelTrace& levels, int first) {
  first = std::clamp(first, 0, kLastColumn);
  return static_cast<int>(std::max_element(levels.begin() + first, levels.end()) - levels.begin());
}

std::optional<int> NextPeak(const LevelTrace& levels, int from, bool right, int first, double excursionDb) {
  first = std::clamp(first, 0, kLastColumn);
  const int step = right ? 1 : -1;
  const int start = right ? std::max(from + 1, first) : std::min(from - 1, kLastColumn);
  for (int i = start; i >= first && i <= kLastColumn; i += step)
    if (IsPeak(levels, i, first, excursionDb)) return i;
  return std::nullopt;
}

}  // namespace dsa98
