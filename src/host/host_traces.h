// The host layer's traces over the analyzer's own: max hold, min hold, the average of the last N
// sweeps, and a reference trace.
//
// The traces are kept in dBm at the input, so they hold true across changes of the display
// offset and of the attenuator. Each hold and the average starts when it is turned on, from the
// last whole sweep, and takes in every whole sweep after it. Sweeps of another centre, span or
// band cannot be held together with the earlier ones, whose columns meant other frequencies:
// there every trace that is on starts afresh.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/host_sweep.h"

namespace dsa98 {

enum class TraceKind : uint8_t { MaxHold, MinHold, Average };
inline constexpr int kTraceKinds = 3;

// What makes two sweeps comparable column by column: their frequencies.
struct PlanKey {
  float pllStartWord = 0, ifOffsetMHz = 0, spanMHz = 0;
  int16_t stepMultiple = 0, stepCount = 0;
  friend bool operator==(const PlanKey&, const PlanKey&) = default;
};
PlanKey PlanKeyOf(const SweepSettings& sweep);

class HostTraces {
 public:
  explicit HostTraces(int averageCount);

  // A whole sweep's levels. True when traces that were on started afresh (a new plan).
  bool Add(const LevelTrace& levels, const PlanKey& key);
  // Turns the trace on (from the last sweep, if there is one) or off.
  void Toggle(TraceKind kind);
  // Everything off.
  void Clear();

  bool shown(TraceKind kind) const { return shown_[Index(kind)]; }
  // The trace while it is on and has a sweep in it; nullptr otherwise.
  const LevelTrace* trace(TraceKind kind) const;
  int averageCount() const { return averageCount_; }
  // How many sweeps the average holds now (up to averageCount).
  int averaged() const { return static_cast<int>(history_.size()); }

 private:
  static int Index(TraceKind kind) { return static_cast<int>(kind); }
  void Start(TraceKind kind);
  void TakeIn(TraceKind kind, const LevelTrace& levels);

  int averageCount_;
  std::optional<LevelTrace> last_;
  PlanKey lastKey_{};
  std::array<bool, kTraceKinds> shown_{};
  std::array<bool, kTraceKinds> filled_{};
  std::array<LevelTrace, kTraceKinds> traces_{};
  std::deque<LevelTrace> history_;  // the sweeps of the average, oldest first
};

// A stored trace: levels at frequencies, from this run's sweep or from an earlier file. A TEST.PRN
// holds trace values, not levels: their levels are those of the run's BASE.DAT, made once the
// first sweep has brought it (LevelsFromValues).
struct ReferenceTrace {
  std::vector<double> mhz;  // ascending: each column's middle
  std::vector<double> dbm;
  std::string source;       // "sweep 12", or the file's name
  std::vector<int16_t> values;  // a TEST.PRN's, until their levels are made; then empty
};
// The levels of a TEST.PRN's values with this level model (BASE.DAT's attenuators assumed).
void LevelsFromValues(ReferenceTrace& reference, const LevelModel& model);
ReferenceTrace ReferenceOf(const SweepRecord& record, const LevelTrace& levels, const std::string& source);
// The middle frequency of each column of a record, where a reference is laid on it.
std::array<double, kColumns> ColumnMiddles(const SweepRecord& record);
// The reference at these frequencies, interpolated between its points; NaN where a frequency
// lies outside them or the reference has no levels yet.
LevelTrace ReferenceOnColumns(const ReferenceTrace& reference, const std::array<double, kColumns>& columnMHz);

}  // namespace dsa98
