/*
 * Keeps the held and averaged traces over successive sweeps, and lays a stored reference trace
 * over the columns of the current one. Add feeds each sweep to the kinds that are shown, and
 * Toggle starts a kind from the last sweep. Held values are only combined between sweeps of one
 * plan, since otherwise a column would mix different frequencies.
 */
#include "host/host_traces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dsa98 {

PlanKey PlanKeyOf(const SweepSettings& s) {
  return PlanKey{s.pllStartWord, s.ifOffsetMHz, s.spanMHz, s.stepMultiple, s.stepCount};
}

HostTraces::HostTraces(int averageCount) : averageCount_(std::max(averageCount, 1)) {}

bool HostTraces::Add(const LevelTrace& levels, const PlanKey& key) {
  const bool samePlan = last_ && key == lastKey_;
  // Kept even when nothing is shown, and set before Start is called, which takes its first levels
  // from here.
  last_ = levels;
  lastKey_ = key;
  bool started = false;
  for (int k = 0; k < kTraceKinds; ++k) {
    const auto kind = static_cast<TraceKind>(k);
    if (!shown_[k]) continue;
    if (samePlan) {
      TakeIn(kind, levels);
    } else {
      Start(kind);
      started = true;
    }
  }
  return started;
}

void HostTraces::Toggle(TraceKind kind) {
  const int k = Index(kind);
  shown_[k] = !shown_[k];
  if (shown_[k]) Start(kind);
}

// Leaves the last sweep in place, so a trace toggled on afterwards still has something to show at
// once.
void HostTraces::Clear() {
  shown_.fill(false);
  filled_.fill(false);
  history_.clear();
}

const LevelTrace* HostTraces::trace(TraceKind kind) const {
  const int k = Index(kind);
  return shown_[k] && filled_[k] ? &traces_[k] : nullptr;
}

void HostTraces::Start(TraceKind kind) {
  filled_[Index(kind)] = false;
  if (kind == TraceKind::Average) history_.clear();
  if (last_) TakeIn(kind, *last_);
}

void HostTraces::TakeIn(TraceKind kind, const LevelTrace& levels) {
  const int k = Index(kind);
  LevelTrace& held = traces_[k];
  switch (kind) {
    case TraceKind::MaxHold:
    case TraceKind::MinHold:
      if (!filled_[k]) {
        held = levels;
      } else {
        for (int i = 0; i < kColumns; ++i)
          held[i] = kind == TraceKind::MaxHold ? std::max(held[i], levels[i]) : std::min(held[i], levels[i]);
      }
      break;
    case TraceKind::Average:
      history_.push_back(levels);
      // Until the history is full the mean is over the sweeps there are: after -20 and -30 dBm it
      // is -25. It is a mean of dB values, not of power.
      if (static_cast<int>(history_.size()) > averageCount_) history_.pop_front();
      // Summed afresh each time: a running sum would drift.
      held.fill(0.0);
      for (const LevelTrace& sweep : history_)
        for (int i = 0; i < kColumns; ++i) held[i] += sweep[i];
      for (double& level : held) level /= static_cast<double>(history_.size());
      break;
  }
  filled_[k] = true;
}

std::array<double, kColumns> ColumnMiddles(const SweepRecord& record) {
  std::array<double, kColumns> middles{};
  for (int i = 0; i < kColumns; ++i) {
    const ColumnSpan span = ColumnSpanOf(record.sweep, record.samplesPerColumn, i);
    middles[i] = (span.startMHz + span.stopMHz) / 2;
  }
  return middles;
}

ReferenceTrace ReferenceOf(const SweepRecord& record, const LevelTrace& levels, const std::string& source) {
  ReferenceTrace reference;
  reference.source = source;
  const std::array<double, kColumns> middles = ColumnMiddles(record);
  // Skips column 0 where it has no bar, so that its value does not enter the reference.
  for (int i = record.FirstBarColumn(); i < kColumns; ++i) {
    reference.mhz.push_back(middles[i]);
    reference.dbm.push_back(levels[i]);
  }
  return reference;
}

void LevelsFromValues(ReferenceTrace& reference, const LevelModel& model) {
  if (reference.values.empty()) return;
  // The values are read at the attenuator settings of the model's own reference, so no change of
  // attenuators enters the levels.
  const SweepSettings atReference{.attCs = model.reference().attCs, .attUv = model.reference().attUv};
  reference.dbm.clear();
  for (int16_t value : reference.values) reference.dbm.push_back(model.LevelOf(value, atReference).dbm);
  // Emptied so that a second call changes nothing.
  reference.values.clear();
}

LevelTrace ReferenceOnColumns(const ReferenceTrace& reference, const std::array<double, kColumns>& columnMHz) {
  LevelTrace out;
  // NaN marks the columns the reference does not reach; nothing is extrapolated.
  out.fill(std::numeric_limits<double>::quiet_NaN());
  const std::vector<double>& f = reference.mhz;
  if (f.empty() || reference.dbm.size() != f.size()) return out;
  for (int i = 0; i < kColumns; ++i) {
    const double at = columnMHz[i];
    if (at < f.front() || at > f.back()) continue;
    // Needs the frequencies in ascending order. The range test above ensures that a point at or
    // above this frequency exists.
    const auto upper = std::lower_bound(f.begin(), f.end(), at);
    const auto k = static_cast<std::size_t>(upper - f.begin());
    if (f[k] == at || k == 0) {
      out[i] = reference.dbm[k];
      continue;
    }
    // Linear in dB between the neighbours: with -40 dBm at 100 MHz and -50 at 101, a column at
    // 100.25 has a share of 0.25 and gets -42.5.
    const double share = (at - f[k - 1]) / (f[k] - f[k - 1]);
    out[i] = reference.dbm[k - 1] + share * (reference.dbm[k] - reference.dbm[k - 1]);
  }
  return out;
}

}  // namespace dsa98
