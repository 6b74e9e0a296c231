/*
 * Finds peaks in a trace of levels and keeps markers on their frequencies from sweep to sweep. The
 * searches work on whole runs of equal columns: a run is widened to its full extent, tested for
 * how far the trace falls on both sides, and answered by its middle column. The marker set stores
 * frequencies, not just columns, and asks for the matching column anew in each record it is given.
 */
#include "host/host_markers.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace dsa98 {

namespace {

// Columns first..last of equal levels.
struct Top {
  int first = 0, last = 0;
  int middle() const { return first + (last - first) / 2; }
};

// The top that holds column `at`, among the columns from `first` on.
Top TopAt(const LevelTrace& levels, int at, int first) {
  Top top{at, at};
  while (top.first > first && levels[top.first - 1] == levels[at]) --top.first;
  while (top.last < kLastColumn && levels[top.last + 1] == levels[at]) ++top.last;
  return top;
}

// How far the trace falls from the edge `edge` of a top going in one direction before it rises
// above the top's level (or reaches the last column). A top at the edge has nothing to fall to
// on that side, and that side does not count against it.
double DropToward(const LevelTrace& levels, int edge, int step, int first) {
  // Infinity passes the excursion test whatever the threshold, so a top at the edge is judged by
  // its other side alone.
  if (edge + step < first || edge + step > kLastColumn) return std::numeric_limits<double>::infinity();
  const double level = levels[edge];
  double lowest = level;
  for (int i = edge + step; i >= first && i <= kLastColumn; i += step) {
    // From a top at -40, the levels -43, -47, -39 end the walk at -39 with -47 as the lowest: a
    // drop of 7 dB, enough for an excursion of 6.
    if (levels[i] > level) break;
    lowest = std::min(lowest, levels[i]);
  }
  return level - lowest;
}

// A top higher than its neighbours that stands out on both sides.
bool IsPeak(const LevelTrace& levels, const Top& top, int first, double excursionDb) {
  const double level = levels[top.first];
  // With an excursion of 0 the drops alone would accept a column on a slope; these two checks
  // refuse it.
  if (top.first > first && levels[top.first - 1] > level) return false;
  if (top.last < kLastColumn && levels[top.last + 1] > level) return false;
  return DropToward(levels, top.first, -1, first) >= excursionDb && DropToward(levels, top.last, 1, first) >= excursionDb;
}

}  // namespace

int HighestColumn(const LevelTrace& levels, int first) {
  first = std::clamp(first, 0, kLastColumn);
  // max_element gives the first of equal maxima, which makes the leftmost top win.
  const int highest = static_cast<int>(std::max_element(levels.begin() + first, levels.end()) - levels.begin());
  return TopAt(levels, highest, first).middle();
}

std::optional<int> NextPeak(const LevelTrace& levels, int from, bool right, int first, double excursionDb) {
  first = std::clamp(first, 0, kLastColumn);
  if (right) {
    for (int i = std::max(from + 1, first); i <= kLastColumn;) {
      const Top top = TopAt(levels, i, first);
      // The run may reach back over `from`. With `from` at 10 inside a run 8..13 the middle is 10,
      // so the run is passed over and the search goes on at 14.
      if (top.middle() > from && IsPeak(levels, top, first, excursionDb)) return top.middle();
      i = top.last + 1;
    }
  } else {
    for (int i = std::min(from - 1, kLastColumn); i >= first;) {
      const Top top = TopAt(levels, i, first);
      if (top.middle() < from && IsPeak(levels, top, first, excursionDb)) return top.middle();
      i = top.first - 1;
    }
  }
  return std::nullopt;
}

std::optional<int> NextLowerPeak(const LevelTrace& levels, double belowDbm, int first, double excursionDb) {
  first = std::clamp(first, 0, kLastColumn);
  std::optional<int> best;
  for (int i = first; i <= kLastColumn;) {
    const Top top = TopAt(levels, i, first);
    const double level = levels[top.first];
    // Both comparisons are strict: a top at `belowDbm` itself is skipped, and a later top of equal
    // level does not replace the first. IsPeak comes last because it walks the trace.
    if (level < belowDbm && (!best || level > levels[*best]) && IsPeak(levels, top, first, excursionDb))
      best = top.middle();
    i = top.last + 1;
  }
  return best;
}

void MarkerSet::Place(int n, int column, const SweepRecord& record) {
  column = std::clamp(column, 0, kLastColumn);
  markers_[n] = Marker{ColumnMHz(record, column), column};
}

void MarkerSet::Remove(int n) { markers_[n].reset(); }

void MarkerSet::Clear() {
  for (auto& marker : markers_) marker.reset();
  reference_.reset();
  active_ = 0;
}

void MarkerSet::MakeReference(int n, const MarkerReading& reading) {
  // When marker n is off, the earlier reference stays as it was.
  if (markers_[n]) reference_ = Fixed{reading.mhz, reading.level, n};
}

std::optional<int> MarkerSet::ColumnIn(int n, const SweepRecord& record) const {
  if (!markers_[n]) return std::nullopt;
  return ColumnAt(record, markers_[n]->mhz, markers_[n]->column);
}

std::optional<int> MarkerSet::ReferenceColumnIn(const SweepRecord& record) const {
  if (!reference_) return std::nullopt;
  // The held column matters in zero span, where the frequency alone cannot choose one; without the
  // source marker the middle column stands in.
  const int held = markers_[reference_->fromMarker] ? markers_[reference_->fromMarker]->column : kLastColumn / 2;
  return ColumnAt(record, reference_->mhz, held);
}

std::vector<std::string> MarkerSet::Follow(const SweepRecord& record) {
  std::vector<std::string> gone;
  auto named = [](const std::string& name, double mhz) {
    char text[48];
    std::snprintf(text, sizeof text, "%s %.3f MHz", name.c_str(), mhz);
    return std::string(text);
  };
  for (int n = 0; n < kMarkerCount; ++n) {
    if (!markers_[n] || ColumnIn(n, record)) continue;
    // The text is made before the reset, which discards the frequency.
    gone.push_back(named(MarkerName(n), markers_[n]->mhz));
    markers_[n].reset();
  }
  if (reference_ && !ReferenceColumnIn(record)) {
    gone.push_back(named(kReferenceName, reference_->mhz));
    reference_.reset();
  }
  return gone;
}

bool MarkerSet::any() const {
  return reference_ || std::any_of(markers_.begin(), markers_.end(), [](const auto& m) { return m.has_value(); });
}

std::string MarkerName(int n) { return "M" + std::to_string(n + 1); }

}  // namespace dsa98
