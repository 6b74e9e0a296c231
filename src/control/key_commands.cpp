// The key commands: the first gathered key picks the command, the number of gathered bytes is its
// repeat count; then the span request is held within its range.
#include "control/key_commands.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "control/pause_and_save.h"
#include "control/program.h"
#include "model/planning.h"
#include "runtime/checked_arith.h"
#include "runtime/conversions.h"

namespace dsa98 {

namespace {

// The keys U, D, "+" and "-" stop at the limits of their int16 field instead of overflowing; 6 and
// 4 stop at the last centre that can be planned.
int16_t MovedWithinInt16(int16_t value, int32_t change) {
  const int32_t moved = static_cast<int32_t>(value) + change;
  return static_cast<int16_t>(std::clamp<int32_t>(moved, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

void ApplyFrequencyKeys(SweepSettings& s, const Text& key, int16_t keyCount) {
  const float n = static_cast<float>(keyCount);
  if (key == "6") s.centerMHz = CenterWithinPlan(s, CheckSingle(n * s.spanMHz / 100.0f + s.centerMHz));
  if (key == "4") s.centerMHz = CenterWithinPlan(s, CheckSingle(s.centerMHz - n * s.spanMHz / 100.0f));
  if (key == "8") s.spanRequestMHz = CheckSingle(n * s.spanRequestMHz * 2.0f);
  if (key == "2") s.spanRequestMHz = CheckSingle(n * s.spanRequestMHz / 2.0f);
}

void ClampSpanRequest(SweepSettings& s, const Text& key) {
  if (s.spanRequestMHz > kLargestSpanMHz) s.spanRequestMHz = s.spanRequestMHz / 2.0f;
  if (s.spanRequestMHz < kSmallestSpanMHz) s.spanRequestMHz = 0.0f;
  if (s.spanRequestMHz == 0.0f && key == "8") s.spanRequestMHz = kSmallestSpanMHz;
}

}  // namespace

CycleEntry DispatchKey(Program& p) {
  SweepSettings& s = p.state.sweep;
  const int16_t keyCount = TextLength(p.state.keyText);
  p.state.keyText = LeftText(p.state.keyText, 1);
  const Text& key = p.state.keyText;

  ApplyFrequencyKeys(s, key, keyCount);
  if (UpperCase(key) == "U") s.bias = MovedWithinInt16(s.bias, keyCount);
  if (UpperCase(key) == "D") s.bias = MovedWithinInt16(s.bias, -keyCount);
  if (UpperCase(key) == "<") s.sweepMode = SweepMode::Batch;
  if (UpperCase(key) == ">") s.sweepMode = SweepMode::Sequential;
  if (UpperCase(key) == "P") PauseSweep(p.console, p.files, p.state);
  if (key == "0") return CycleEntry::ParameterEntry;
  if (key == "9") return CycleEntry::FullStart;
  if (key == "7") SaveTraceAndEnd(p.console, p.files, p.state);
  if (key == "+") s.attUv = MovedWithinInt16(s.attUv, keyCount);
  if (key == "-") s.attUv = MovedWithinInt16(s.attUv, -keyCount);
  if (key == "1") s.spanRequestMHz = 0.0f;

  ClampSpanRequest(s, key);
  return CycleEntry::PlanAndSweep;
}

}  // namespace dsa98
