// Every measurement setting of the analyzer and the sweep plan derived from them.
#pragma once

#include <cstdint>

namespace dsa98 {

// The PLL steps in channels of 25 kHz. The analyzer computes with the single nearest to it in MHz
// (0.02500000037252903), as the original does; what stands beside it, the simulated unit and the
// host layer, with the double.
inline constexpr double kChannelMHz = 0.025;
inline constexpr float kGridMHz = static_cast<float>(kChannelMHz);
static_assert(kGridMHz == 0.025f);

// The span the planning gives at most (the sample store holds no more: 16000 steps of 100 kHz)
// and the smallest one above zero span.
inline constexpr float kLargestSpanMHz = 1600.0f;
inline constexpr float kSmallestSpanMHz = 12.5f;

// The two bands: band 1 from 1000 MHz up, band 0 below it (chosen by the centre as entered). The
// PLL runs at the frequency plus the band's IF offset.
inline constexpr float kBandOneFromMHz = 1000.0f;
inline constexpr float kIfOffsetMHz[2] = {1400.0f, 480.0f};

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
