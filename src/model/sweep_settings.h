// Every measurement setting of the analyzer and the sweep plan derived from them.
#pragma once

#include <cstdint>

namespace dsa98 {

// How a sweep is drawn; 0 until the calibration sets batch drawing. An int16 like every other
// setting of the record.
enum class SweepMode : int16_t { None = 0, Batch = 1, Sequential = 2 };

struct SweepSettings {
  // Operator settings.
  float centerMHz = 0;
  float spanRequestMHz = 0;
  int16_t bias = 0;
  int16_t attCs = 0;
  int16_t attUv = 0;
  SweepMode sweepMode = SweepMode::None;

  // Machine values.
  int16_t delayCount = 0;
  int16_t autoStep = 0;

  // Derived plan, recomputed before every sweep.
  float spanMHz = 0;
  int16_t stepMultiple = 0;
  int16_t stepCount = 0;
  float stepMHz = 0;
  float startMHz = 0;
  float stopMHz = 0;
  int16_t band = 0;
  float ifOffsetMHz = 0;
  float pllStartWord = 0;
  float pllLow16 = 0;
  int16_t pllByteHigh = 0;
  int16_t pllByteMid = 0;
  int16_t pllByteLow = 0;
};

}  // namespace dsa98
