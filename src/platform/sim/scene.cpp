/*
 * Reads a scene description from text into a Scene, or supplies a built-in one. Each line is
 * stripped of its comment and split into words; the first word picks the setting and the rest are
 * checked and converted. The first bad line ends the parse with a HostError naming the scene and
 * line, so a caller gets a whole scene or none. Settings the text leaves out keep the defaults of
 * Scene.
 */
#include "platform/sim/scene.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "runtime/host_error.h"
#include "runtime/input_file.h"

namespace dsa98 {

namespace {

// Levels far beyond anything a receiver meets; keeps the power sums finite.
constexpr double kMaxLevel = 300.0;
// A scene is a few lines by hand; these keep a wrong file from costing memory and time.
constexpr std::size_t kMaxSceneBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxLineBytes = 4096;
constexpr std::size_t kMaxCarriers = 1000;

[[noreturn]] void Fail(const std::string& name, int line, const std::string& what) {
  throw HostError(HostErrorKind::Input, "scene " + name + " line " + std::to_string(line) + ": " + what);
}

std::vector<std::string> Words(const std::string& line) {
  // Without a "#", find gives npos and substr keeps the whole line. The "#" need not follow a
  // space: "carrier 100 -20#x" still yields -20.
  std::string content = line.substr(0, line.find('#'));
  std::istringstream in(content);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

double Number(const std::string& word, const std::string& name, int line) {
  double value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // The whole word must be used up, so "12dB" fails although 12 converts. from_chars also accepts
  // "inf" and "nan", which isfinite turns away.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) Fail(name, line, "bad number \"" + word + "\"");
  return value;
}

uint64_t Seed(const std::string& word, const std::string& name, int line) {
  uint64_t value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  // An unsigned conversion takes no sign, so "-1" is refused rather than wrapped; a value beyond
  // 64 bits fails too.
  if (ec != std::errc() || ptr != end) Fail(name, line, "bad seed \"" + word + "\"");
  return value;
}

// The count includes the setting's own word: "noise -85" has 2 words against 3, and the message
// says it takes 2 values. words must not be empty.
void ExpectCount(const std::vector<std::string>& words, size_t count, const std::string& name, int line) {
  if (words.size() != count)
    Fail(name, line, "\"" + words[0] + "\" takes " + std::to_string(count - 1) + " value" + (count == 2 ? "" : "s"));
}

}  // namespace

Scene ParseScene(std::istream& in, const std::string& name) {
  Scene scene;
  scene.carriers.clear();
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    if (line.size() > kMaxLineBytes) Fail(name, lineNumber, "longer than " + SizeText(kMaxLineBytes));
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string& word = words[0];
    if (word == "seed") {
      ExpectCount(words, 2, name, lineNumber);
      // A repeated seed or noise line replaces the earlier one, while carrier lines add up,
      // duplicates included.
      scene.seed = Seed(words[1], name, lineNumber);
    } else if (word == "noise") {
      ExpectCount(words, 3, name, lineNumber);
      scene.noiseDbm = Number(words[1], name, lineNumber);
      scene.noiseSpreadDb = Number(words[2], name, lineNumber);
      if (std::fabs(scene.noiseDbm) > kMaxLevel) Fail(name, lineNumber, "noise level beyond +-300 dBm");
      if (scene.noiseSpreadDb < 0 || scene.noiseSpreadDb > 100)
        Fail(name, lineNumber, "noise spread outside 0..100 dB");
    } else if (word == "carrier") {
      ExpectCount(words, 3, name, lineNumber);
      Carrier carrier{Number(words[1], name, lineNumber), Number(words[2], name, lineNumber)};
      if (std::fabs(carrier.dbm) > kMaxLevel) Fail(name, lineNumber, "carrier level beyond +-300 dBm");
      if (scene.carriers.size() == kMaxCarriers)
        Fail(name, lineNumber, "more than " + std::to_string(kMaxCarriers) + " carriers");
      scene.carriers.push_back(carrier);
    } else {
      Fail(name, lineNumber, "unknown word \"" + word + "\"");
    }
  }
  // getline stops alike at the end of the text and on a read error; only bad() tells a scene cut
  // short from a complete one.
  if (in.bad()) throw HostError(HostErrorKind::Input, "cannot read the scene " + name);
  return scene;
}

Scene LoadScene(const std::string& path) {
  std::istringstream in(ReadInputFile(path, "the scene", kMaxSceneBytes));
  return ParseScene(in, path);
}

Scene DefaultScene() {
  Scene scene;
  scene.seed = 1;
  scene.noiseDbm = -75.0;
  scene.noiseSpreadDb = 1.0;
  scene.carriers = {{100.0, -20.0}, {250.0, -45.0},  {433.0, -30.0},  {600.0, -55.0}, {800.0, -10.0},
                    {950.0, -40.0}, {1200.0, -25.0}, {1500.0, -50.0}, {1800.0, -35.0}};
  return scene;
}

}  // namespace dsa98
