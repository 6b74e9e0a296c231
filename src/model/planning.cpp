#include "model/planning.h"

#include <cstdint>
#include <cstdlib>

#include "model/correction_table.h"
#include "model/trace.h"
#include "runtime/checked_arith.h"
#include "runtime/conversions.h"
#include "runtime/program_end.h"

namespace dsa98 {

namespace {

// The number of the nearest grid point, halves upward. A frequency whose channel number is beyond
// the single range (a centre above about 8.5E+36 MHz) is the overflow error right here.
float GridChannel(float mhz) { return FloorOf(DivSingle(mhz, kGridMHz) + 0.5f); }

// The nearest grid point, halves upward.
float OnGrid(float mhz) { return GridChannel(mhz) * kGridMHz; }

// r cut down to a multiple of `grid` after rounding to whole MHz, in int32 as the program does.
float CutToGrid(float r, int32_t grid) {
  return static_cast<float>(Mul32(grid, Quot32(RoundToInt32(r), grid)));
}

}  // namespace

void ChooseBand(SweepSettings& s) {
  s.band = s.centerMHz < kBandOneFromMHz ? 0 : 1;
  s.ifOffsetMHz = kIfOffsetMHz[s.band];
}

void QuantiseSpan(SweepSettings& s) {
  float r = s.spanRequestMHz;
  // A larger request would plan more samples than the store holds (and beyond 3299.5 MHz a step
  // count beyond int16); it is planned as the largest span and written back as such.
  if (r > kLargestSpanMHz) r = kLargestSpanMHz;

  // The class is chosen on r before its rounding, so 49.5 becomes 50 with the step of the 25 class.
  if (r >= 500.0f) {
    r = CutToGrid(r, 50);
    s.stepMultiple = 4;
  } else if (r >= 50.0f) {
    r = CutToGrid(r, 50);
    s.stepMultiple = 2;
  } else if (r >= 25.0f) {
    r = CutToGrid(r, 25);
    s.stepMultiple = 1;
  } else if (r > 0.0f) {
    r = kSmallestSpanMHz;
    s.stepMultiple = 1;
  } else if (r == 0.0f) {
    s.stepMultiple = 0;
  }
  // A negative request matches no class: r and stepMultiple keep their values.
  s.spanRequestMHz = r;

  s.centerMHz = OnGrid(s.centerMHz);
  s.spanMHz = OnGrid(r);
}

void ChooseStepCount(SweepSettings& s) {
  if (s.stepMultiple == 0) {
    s.stepCount = kLastColumn;  // one sample a column
    return;
  }
  const float step = static_cast<float>(s.stepMultiple) * kGridMHz;
  s.stepCount = RoundToInt16(FloorOf(s.spanMHz / step));
}

void PlanSweep(SweepSettings& s) {
  // A step count of 0 (a negative request rounding to span 0 while a step class is still set)
  // ends the run with the division-by-zero error, as any zero divisor does.
  s.stepMHz = DivSingle(s.spanMHz, static_cast<float>(s.stepCount));
  s.startMHz = s.centerMHz - s.spanMHz / 2.0f;
  s.stopMHz = s.spanMHz / 2.0f + s.centerMHz;

  s.pllStartWord = GridChannel(s.startMHz + s.ifOffsetMHz);
  const int32_t w = RoundToInt32(s.pllStartWord);
  const int32_t d = RoundToInt32(PowerOf(2.0f, 16.0f));
  s.pllByteHigh = Narrow16(Quot32(w, d));
  s.pllLow16 = static_cast<float>(Rem32(w, d));
  s.pllByteMid = Narrow16(Quot32(RoundToInt32(s.pllLow16), 256));
  s.pllByteLow = Narrow16(Rem32(RoundToInt32(s.pllLow16), 256));
}

void PlanNextSweep(SweepSettings& s) {
  QuantiseSpan(s);
  ChooseStepCount(s);
  PlanSweep(s);
}

bool CenterCanBePlanned(SweepSettings s) {
  s.spanRequestMHz = kLargestSpanMHz;
  try {
    PlanNextSweep(s);
    // The column frequencies rise from column 0 to column 500: the two ends are the extremes.
    ColumnTableMHz(s, 0);
    ColumnTableMHz(s, s.stepCount);
  } catch (const FatalErrorSignal&) {
    return false;
  }
  return true;
}

bool CenterCanBeEntered(float centerMHz) {
  SweepSettings s{};
  s.centerMHz = centerMHz;
  ChooseBand(s);
  return CenterCanBePlanned(s);
}

float CenterWithinPlan(const SweepSettings& s, float wanted) {
  SweepSettings at = s;
  auto plannable = [&at](float center) {
    at.centerMHz = center;
    return CenterCanBePlanned(at);
  };
  if (plannable(wanted) || !plannable(s.centerMHz)) return wanted;
  // Halving between the grid channel that can be planned and the one that cannot.
  int64_t good = static_cast<int64_t>(GridChannel(s.centerMHz));
  int64_t bad = static_cast<int64_t>(GridChannel(wanted));
  while (std::llabs(bad - good) > 1) {
    const int64_t middle = good + (bad - good) / 2;
    if (plannable(static_cast<float>(middle) * kGridMHz))
      good = middle;
    else
      bad = middle;
  }
  return static_cast<float>(good) * kGridMHz;
}

}  // namespace dsa98
