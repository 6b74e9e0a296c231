// libFuzzer target for the scene parser and the simulated receiver behind it: any bytes either
// parse into a scene within the levels the receiver takes, or are refused with a message that
// names the scene and its line. A scene that parses is written again and reads back the same, and
// every sample the receiver draws from it is a 10-bit value, the same for the same seed.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/sim/rf_response.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "runtime/host_error.h"

namespace dsa98::fuzz {
namespace {

const std::string kName = "fuzzed";
constexpr std::size_t kSampledCarriers = 16;
constexpr double kTunableMHz = 1e6;

std::string Written(const Scene& scene) {
  char line[128];
  std::string text = "seed " + std::to_string(scene.seed) + "\n";
  std::snprintf(line, sizeof line, "noise %.17g %.17g\n", scene.noiseDbm, scene.noiseSpreadDb);
  text += line;
  for (const Carrier& c : scene.carriers) {
    std::snprintf(line, sizeof line, "carrier %.17g %.17g\n", c.mhz, c.dbm);
    text += line;
  }
  return text;
}

void CheckLevels(const Scene& scene) {
  Expect(std::isfinite(scene.noiseDbm) && std::fabs(scene.noiseDbm) <= 300, "a noise floor beyond +-300 dBm was taken");
  Expect(scene.noiseSpreadDb >= 0 && scene.noiseSpreadDb <= 100, "a noise spread outside 0..100 dB was taken");
  for (const Carrier& c : scene.carriers) {
    Expect(std::isfinite(c.mhz), "a carrier frequency that is no number was taken");
    Expect(std::isfinite(c.dbm) && std::fabs(c.dbm) <= 300, "a carrier level beyond +-300 dBm was taken");
  }
}

// The frequencies sampled: the band edges and the first carriers, each also a step off, as far
// as the unit can tune to them (a 24-bit PLL word of 25 kHz channels, less the IF offset, and
// the steps of a sweep above it).
std::vector<double> Frequencies(const Scene& scene) {
  std::vector<double> mhz = {0.0, 12.5, 999.975, 1000.0, 1600.0, 2600.0};
  for (std::size_t k = 0; k < std::min(scene.carriers.size(), kSampledCarriers); ++k) {
    const double f = scene.carriers[k].mhz;
    if (std::fabs(f) > kTunableMHz) continue;
    mhz.push_back(f);
    mhz.push_back(f + 0.025);
  }
  return mhz;
}

void CheckReceiver(const Scene& scene) {
  RfResponse first(scene), second(scene);
  // The attenuators of the shipped BASE.DAT, none, and the most a frame byte can set.
  const int attenuators[][2] = {{20, 10}, {0, 0}, {255, 255}};
  for (double mhz : Frequencies(scene))
    for (int band = 0; band <= 1; ++band)
      for (const auto& att : attenuators) {
        const uint16_t sample = first.Sample(mhz, band, att[0], att[1]);
        Expect(sample <= 1023, "a sample of " + std::to_string(sample) + " beyond 10 bits at " + std::to_string(mhz) + " MHz");
        Expect(second.Sample(mhz, band, att[0], att[1]) == sample, "the same seed drew another sample");
      }
  // A carrier is seen at its own frequency with at least its own level.
  for (std::size_t k = 0; k < std::min(scene.carriers.size(), kSampledCarriers); ++k) {
    const Carrier& c = scene.carriers[k];
    Expect(first.CarrierPowerDb(c.mhz) >= c.dbm - 1e-9, "a carrier is weaker at its own frequency than its level");
  }
  SimulatedRfUnit unit(scene);
  Expect(!unit.HasFrame(), "the simulated unit has a frame before any was sent");
}

}  // namespace
}  // namespace dsa98::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace dsa98;
  using namespace dsa98::fuzz;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Scene scene;
  try {
    scene = ParseScene(in, kName);
  } catch (const HostError& error) {
    const std::string message = error.what();
    Expect(error.kind() == HostErrorKind::Input, "a refused scene is not an input error: " + message);
    const std::string prefix = "scene " + kName + " line ";
    Expect(message.rfind(prefix, 0) == 0, "the message does not name the scene and its line: " + message);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t lines = std::count(text.begin(), text.end(), '\n') + (text.empty() || text.back() == '\n' ? 0 : 1);
    const std::size_t line = std::stoul(message.substr(prefix.size()));
    Expect(line >= 1 && line <= lines, "the message names a line the scene does not have: " + message);
    return 0;
  }
  CheckLevels(scene);
  std::istringstream again(Written(scene));
  Expect(ParseScene(again, kName) == scene, "the scene written again reads back another scene");
  CheckReceiver(scene);
  return 0;
}
