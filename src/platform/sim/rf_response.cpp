#include "platform/sim/rf_response.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/sweep_settings.h"
#include "runtime/conversions.h"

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
  // Band 1's table counts from its lower edge.
  double c = (rfMHz - (band == 1 ? double{kBandOneFromMHz} : 0.0)) / 100.0;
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

void NoiseSource::Refill() {
  // Box-Muller: each pair of uniform numbers gives the cosine value, then the sine value. A
  // whole batch of pairs at a time lets the pairs' logarithms and sines overlap; the numbers and
  // their order are those of drawing one pair whenever the last is used up.
  for (size_t k = 0; k < kBatch; k += 2) {
    double radius = std::sqrt(-2.0 * std::log(Uniform()));
    double angle = 6.283185307179586 * Uniform();
    batch_[k] = radius * std::cos(angle);
    batch_[k + 1] = radius * std::sin(angle);
  }
  next_ = 0;
}

RfResponse::RfResponse(const Scene& scene)
    : noiseDbm_(scene.noiseDbm), noiseSpreadDb_(scene.noiseSpreadDb), carriers_(scene.carriers), noise_(scene.seed) {
  std::sort(carriers_.begin(), carriers_.end(), [](const Carrier& a, const Carrier& b) { return a.mhz < b.mhz; });
}

double RfResponse::CarrierPowerDb(double rfMHz) const {
  auto first = std::lower_bound(carriers_.begin(), carriers_.end(), rfMHz - kFilterReachMHz,
                                [](const Carrier& c, double f) { return c.mhz < f; });
  return CarrierPowerDbFrom(static_cast<size_t>(first - carriers_.begin()), rfMHz);
}

double RfResponse::CarrierPowerDbFrom(size_t first, double rfMHz) const {
  double sum = 0;
  for (size_t k = first; k < carriers_.size() && carriers_[k].mhz <= rfMHz + kFilterReachMHz; ++k)
    sum += std::pow(10.0, (carriers_[k].dbm - FilterLossDb(carriers_[k].mhz - rfMHz)) / 10.0);
  return sum > 0 ? 10.0 * std::log10(sum) : -INFINITY;
}

size_t RfResponse::FirstCarrierInReach(double rfMHz) {
  // The same carrier as the binary search of CarrierPowerDb finds, the first one not below
  // rfMHz - reach, found by walking from the last answer: a sweep moves in small steps.
  const double low = rfMHz - kFilterReachMHz;
  size_t k = firstInReach_;
  while (k < carriers_.size() && carriers_[k].mhz < low) ++k;
  while (k > 0 && !(carriers_[k - 1].mhz < low)) --k;
  firstInReach_ = k;
  return k;
}

RfResponse::Terms RfResponse::TermsAt(double rfMHz, int band) {
  return {CarrierPowerDbFrom(FirstCarrierInReach(rfMHz), rfMHz), ResponseUnits(band, rfMHz) / 4.0};
}

uint16_t RfResponse::Convert(const Terms& terms, int attCs, int attUv) {
  double noiseDb = noiseDbm_;
  if (noiseSpreadDb_ > 0) noiseDb += noiseSpreadDb_ * noise_.Gaussian();
  double powerDb = noiseDb;
  const double carrierDb = terms.carrierDb;
  if (carrierDb > -INFINITY) {
    // Power sum, formed around the larger term so that neither overflows.
    double top = std::max(noiseDb, carrierDb);
    powerDb = top + 10.0 * std::log10(std::pow(10.0, (noiseDb - top) / 10.0) + std::pow(10.0, (carrierDb - top) / 10.0));
  }
  powerDb -= ((attUv - 10) + (attCs - 20)) * kAttenuatorDbPerUnit;
  double counts = NearestWhole(438.4 + 3.84 * powerDb - terms.responseQuarter);
  if (!(counts > 0.0)) return 0;  // also NaN
  return static_cast<uint16_t>(std::min(counts, 1023.0));
}

uint16_t RfResponse::Sample(double rfMHz, int band, int attCs, int attUv) {
  return Convert(TermsAt(rfMHz, band), attCs, attUv);
}

}  // namespace dsa98
