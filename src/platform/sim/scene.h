// What the simulated RF unit sees at its input: a noise floor and carriers.
//
// Scene file, one setting a line, "#" starts a comment:
//   seed 7              noise generator seed
//   noise -85 1.5       noise floor in dBm, spread (standard deviation) in dB; spread 0: none
//   carrier 100.0 -20   frequency in MHz, level in dBm; as many as wanted
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace dsa98 {

struct Carrier {
  double mhz = 0;
  double dbm = 0;
  friend bool operator==(const Carrier&, const Carrier&) = default;
};

struct Scene {
  uint64_t seed = 1;
  double noiseDbm = -75.0;
  double noiseSpreadDb = 1.0;
  std::vector<Carrier> carriers;
  friend bool operator==(const Scene&, const Scene&) = default;
};

// Both throw a HostError (Input): "scene FILE line N: ..." for a bad line (one longer than 4096
// bytes, or beyond the 1000th carrier, among them), "cannot read the scene FILE: ..." when the file
// cannot be read, is not a regular file or holds more than 1 MiB.
Scene ParseScene(std::istream& in, const std::string& name);
Scene LoadScene(const std::string& path);
// Carriers across both bands over a thin noise floor.
Scene DefaultScene();

}  // namespace dsa98
