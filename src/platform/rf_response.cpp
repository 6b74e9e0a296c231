#include "platform/rf_response.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dsa98 {

namespace {

// BASE.DAT's correction entries 0..12 in A/D trace units (12.0..6.0 file units x 12 in band 0).
constexpr std::array<std::array<double, 13>, 2> kResponse = {{
    {144, 138, 132, 126, 120, 114, 108, 102, 96, 90, 84, 78, 72},
    {72, 66, 60, 54, 48, 42, 36, 30, 24, 18, 12, 6, -6},
}};

double Entry(int band, int index) {
  if (index < 0) index = 0;
  return index < 13 ? kResponse[band][index] : 0.0;
}

// Gaussian IF filter: -3.01 dB at 150 kHz off the tuned frequency.
constexpr double kHalfBandwidthMHz = 0.150;
constexpr double kLossAtHalfBandwidthDb = 3.0102999566398120;  // 10 log10 2
// Beyond this offset a carrier is more than 200 dB down and is left out.
constexpr double kFilterReachMHz = 1.25;

double FilterLossDb(double offsetMHz) {
  double x = offsetMHz / kHalfBandwidthMHz;
  return kLossAtHalfBandwidthDb * x * x;
}

}  // namespace

double ResponseUnits(int band, double rfMHz) {
  double c = (rfMHz - (band == 1 ? 1000.0 : 0.0)) / 100.0;
  // Below the base the first step is extrapolated, as the program's own correction does.
  int d = c < 0 ? 0 : static_cast<int>(std::floor(c));
  double share = c - d;
  double low = Entry(band, d);
  return low + (Entry(band, d + 1) - low) * share;
}

double NoiseSource::Uniform() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return (static_cast<double>(z >> 11) + 1.0) * 0x1.0p-53;
}

double NoiseSource::Gaussian() {
  if (haveSpare_) {
    haveSpare_ = false;
    return spare_;
  }
  double radius = std::sqrt(-2.0 * std::log(Uniform()));
  double angle = 6.283185307179586 * Uniform();
  spare_ = radius * std::sin(angle);
  haveSpare_ = true;
  return radius * std::cos(angle);
}

RfResponse::RfResponse(const Scene& scene)
    : noiseDbm_(scene.noiseDbm), noiseSpreadDb_(scene.noiseSpreadDb), carriers_(scene.carriers), noise_(scene.seed) {
  std::sort(carriers_.begin(), carriers_.end(), [](const Carrier& a, const Carrier& b) { return a.mhz < b.mhz; });
}

double RfResponse::CarrierPowerDb(double rfMHz) const {
  auto first = std::lower_bound(carriers_.begin(), carriers_.end(), rfMHz - kFilterReachMHz,
                                [](const Carrier& c, double f) { return c.mhz < f; });
  double sum = 0;
  for (auto it = first; it != carriers_.end() && it->mhz <= rfMHz + kFilterReachMHz; ++it)
    sum += std::pow(10.0, (it->dbm - FilterLossDb(it->mhz - rfMHz)) / 10.0);
  return sum > 0 ? 10.0 * std::log10(sum) : -INFINITY;
}

uint16_t RfResponse::Sample(double rfMHz, int band, int attCs, int attUv) {
  double noiseDb = noiseDbm_;
  if (noiseSpreadDb_ > 0) noiseDb += noiseSpreadDb_ * noise_.Gaussian();
  double powerDb = noiseDb;
  double carrierDb = CarrierPowerDb(rfMHz);
  if (carrierDb > -INFINITY) {
    // Power sum, formed around the larger term so that neither overflows.
    double top = std::max(noiseDb, carrierDb);
    powerDb = top + 10.0 * std::log10(std::pow(10.0, (noiseDb - top) / 10.0) + std::pow(10.0, (carrierDb - top) / 10.0));
  }
  powerDb -= (attUv - 10) + (attCs - 20);
  double counts = std::nearbyint(438.4 + 3.84 * powerDb - ResponseUnits(band, rfMHz) / 4.0);
  if (!(counts > 0.0)) return 0;  // also NaN
  return static_cast<uint16_t>(std::min(counts, 1023.0));
}

}  // namespace dsa98
