// The simulated RF unit's receiver: IF filter, attenuators, frequency response and log detector.
//
// The level law. The A/D converter gives
//   sample = clip(round(438.4 + 3.84 * P - response(band, f) / 4), 0, 1023)
// where P is the power in dB at the detector: 10 log10 of the power sum of the noise floor
// (Gaussian in dB, the scene's spread) and every carrier seen through a Gaussian IF filter of
// 300 kHz at -3 dB, less kAttenuatorDbPerUnit (1 dB) per unit of attUv above 10 and per unit of
// attCs above 20.
// response(band, f) is the linear interpolation, over 100 MHz steps from the band's base
// (0 MHz in band 0, 1000 MHz in band 1), of the correction table of the shipped BASE.DAT in A/D
// trace units; entries beyond 12 read 0. The program adds that same correction back to
// 4 x sample, so with BASE.DAT's display offset 400 a carrier of L dBm reaches the trace
// value 1753.6 + 15.36 L, drawn on the graticule row of L dB (0 dBm on the top line, -80 dBm on
// the bottom edge) in both bands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sim/scene.h"

namespace dsa98 {

// What one unit of either attenuator takes off the signal.
inline constexpr double kAttenuatorDbPerUnit = 1.0;

// The A/D trace units that BASE.DAT adds back at this RF frequency.
double ResponseUnits(int band, double rfMHz);

// Gaussian numbers from a seed, the same on every library: splitmix64 and Box-Muller.
class NoiseSource {
 public:
  explicit NoiseSource(uint64_t seed) : state_(seed) {}
  double Gaussian() {
    if (next_ == kBatch) [[unlikely]]
      Refill();
    return batch_[next_++];
  }

 private:
  static constexpr size_t kBatch = 64;  // an even number: whole pairs
  double Uniform();  // (0, 1]
  void Refill();
  uint64_t state_;
  std::array<double, kBatch> batch_{};
  size_t next_ = kBatch;  // the next value of batch_ to hand out; kBatch: none left
};

class RfResponse {
 public:
  explicit RfResponse(const Scene& scene);
  // One conversion at the RF frequency with the frame's settings; draws one noise value.
  uint16_t Sample(double rfMHz, int band, int attCs, int attUv);

  // What a conversion takes from the frequency alone, so that a sweep run again can keep it:
  // Sample(f, band, ...) is Convert(TermsAt(f, band), ...).
  struct Terms {
    double carrierDb;         // CarrierPowerDb
    double responseQuarter;   // ResponseUnits / 4
  };
  Terms TermsAt(double rfMHz, int band);
  uint16_t Convert(const Terms& terms, int attCs, int attUv);
  // The power at the detector before the attenuators, without noise draw (for tests).
  double CarrierPowerDb(double rfMHz) const;

 private:
  // CarrierPowerDb with the carriers summed from index first on.
  double CarrierPowerDbFrom(size_t first, double rfMHz) const;
  // The index of the first carrier within the filter's reach below rfMHz.
  size_t FirstCarrierInReach(double rfMHz);

  double noiseDbm_;
  double noiseSpreadDb_;
  std::vector<Carrier> carriers_;  // sorted by frequency
  NoiseSource noise_;
  size_t firstInReach_ = 0;  // the last answer of FirstCarrierInReach
};

}  // namespace dsa98
