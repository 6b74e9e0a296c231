// libFuzzer target for the whole program: the input is a key script, played headless through the
// main cycle on the virtual clock and the simulated RF unit, with the shipped BASE.DAT in a work
// folder of its own. Prompts, key polls, the pause, restarts, saving and the break all come from
// the script. After every sweep the plan and the screen are checked:
//   - no plan spans more than 1600 MHz, and every sample number of the sweep (up to
//     samplesPerColumn x 500 + samplesPerColumn) lies inside the store of 20001 samples;
//   - the sweep read samplesPerColumn samples for each of the 501 columns, after a frame that
//     told the unit the plan;
//   - no pixel outside the clip rectangle changed while the sweep drew;
//   - the cursor is on the screen and every double-byte character has both its halves.
// A run ends normally by key 7 or "?" (status 0), after the last sweep allowed, when the script
// is used up at a wait, by the break, or when the work of one input is spent; a fatal error is a
// finding: no key script reaches one (a centre that cannot be planned is asked again, and keys 6
// and 4 stop at the last one that can).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "control/main_cycle.h"
#include "fuzz_support.h"
#include "link/ports.h"
#include "control/program.h"
#include "platform/clock/virtual_clock.h"
#include "host/input_router.h"
#include "platform/frontend/headless/headless_front_end.h"
#include "platform/frontend/headless/key_script.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "runtime/files.h"
#include "runtime/host_error.h"
#include "runtime/program_end.h"

namespace dsa98::fuzz {
namespace {

// The work of one input: a few sweeps, and no more samples than one and a half sweeps of the
// widest span (16032 samples), some 40 ms.
constexpr int32_t kMostSweeps = 8;
constexpr int64_t kMostSamples = 24000;
// The program's pass time: the calibrated delay count is 100.
constexpr double kPassSeconds = 25e-6;

constexpr int kSampleStore = kLastSampleNumber + 1;

// The input's share of work is spent: the run ends here, which is no finding.
struct WorkSpent {};

std::string ShippedBaseDat() {
  std::ifstream in(DSA98_EXAMPLES "/BASE.DAT", std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty()) Finding("cannot read " DSA98_EXAMPLES "/BASE.DAT");
  return bytes;
}

// The work folder of the fuzz process, with the shipped BASE.DAT.
const WorkFolder& FolderWithBaseDat() {
  static WorkFolder folder;
  folder.Write("BASE.DAT", ShippedBaseDat());
  return folder;
}

// The port of the simulated unit, watched: where a sweep starts (its frame-start pulse) the
// plane is kept to compare with, and the samples read are counted.
class WatchedPorts : public Ports {
 public:
  explicit WatchedPorts(SimulatedRfUnit& unit) : unit_(unit) {}
  void WritePort(PortAddress port, uint8_t value) override {
    if (port == DataPort && value == LinesFrameStart && screen_) {
      planeAtFrame = screen_->pixels;
      clipAtFrame = screen_->clipRect;
      framed = true;
      samplesInSweep = 0;
    }
    unit_.WritePort(port, value);
  }
  uint8_t ReadPort(PortAddress port) override { return unit_.ReadPort(port); }
  int ReadSampleBits(SampleStatus& status, const StopFlag& stop) override {
    if (++samples > kMostSamples) throw WorkSpent{};
    const int accesses = unit_.ReadSampleBits(status, stop);
    if (accesses == kSampleBitAccesses) ++samplesInSweep;
    return accesses;
  }
  void Watch(const Screen& screen) { screen_ = &screen; }

  decltype(Screen::pixels) planeAtFrame{};
  ClipRect clipAtFrame{};
  bool framed = false;
  int64_t samplesInSweep = 0;

 private:
  SimulatedRfUnit& unit_;
  const Screen* screen_ = nullptr;
  int64_t samples = 0;
};

// What the unit was told: the frame's bytes as it decoded them, against the plan.
void CheckFrame(const Program& p, const SimulatedRfUnit& unit) {
  const SweepSettings& s = p.state.sweep;
  const UnitSettings& u = unit.settings();
  Expect(unit.HasFrame(), "a sweep without a frame");
  const auto low = [](int16_t v) { return static_cast<uint8_t>(v & 255); };
  Expect(u.bytes[0] == low(s.pllByteHigh) && u.bytes[1] == low(s.pllByteMid) && u.bytes[2] == low(s.pllByteLow),
         "the frame's PLL word is not the plan's");
  Expect(u.stepMultiple == low(s.stepMultiple) && u.stepCountLow == low(s.stepCount), "the frame's steps are not the plan's");
  Expect(u.attCs == low(s.attCs) && u.attUv == low(s.attUv), "the frame's attenuators are not the settings'");
  Expect(u.bandByte == low(static_cast<int16_t>(2 * s.autoStep + s.band)), "the frame's band is not the plan's");
}

// After each sweep, at the key poll that follows it.
void CheckSweep(const Program& p, const WatchedPorts& ports, const SimulatedRfUnit& unit) {
  const SweepSettings& s = p.state.sweep;
  const Screen& screen = p.console.screen();
  Expect(s.spanMHz >= 0.0f && s.spanMHz <= kLargestSpanMHz, "a plan of " + std::to_string(s.spanMHz) + " MHz");
  const int32_t q = p.state.samplesPerColumn;
  Expect(q >= 0 && q * (kColumns - 1) + q < kSampleStore,
         "a plan of " + std::to_string(q) + " samples a column numbers samples beyond the store");
  Expect(ports.framed, "a key poll after a sweep without a frame");
  Expect(ports.samplesInSweep == int64_t{kColumns} * q,
         "the sweep read " + std::to_string(ports.samplesInSweep) + " samples for " + std::to_string(q) + " a column");
  CheckFrame(p, unit);
  Expect(screen.clipActive && screen.clipRect == ports.clipAtFrame, "the clip changed during the sweep");
  const std::string outside = ChangeOutside(ports.planeAtFrame, screen, ports.clipAtFrame);
  Expect(outside.empty(), "the pixel " + outside + " outside the clip changed during the sweep");
  CheckTextScreen(screen, "a sweep");
  CheckPixelColours(screen, "a sweep");
}

// The headless operator playing the script, with the checks at each key poll.
class CheckingOperator : public Operator {
 public:
  CheckingOperator(KeyBuffer& keys, KeyScript script) : input_(keys, nullptr), script_(input_, std::move(script), notes_) {}
  void Attach(const Program& p, const WatchedPorts& ports, const SimulatedRfUnit& unit) {
    program_ = &p;
    ports_ = &ports;
    unit_ = &unit;
  }
  void BeginTurn(Turn turn) override {
    if (turn == Turn::KeyPoll) CheckSweep(*program_, *ports_, *unit_);
    script_.BeginTurn(turn);
  }
  void AwaitKeys(Turn turn) override {
    CheckTextScreen(program_->console.screen(), "a wait for keys");
    script_.AwaitKeys(turn);
  }
  void Present(const Screen&) override {}
  void EntryCut() override { script_.EntryCut(); }

 private:
  std::ostringstream notes_;  // what the script asked for and did not get: no finding
  InputRouter input_;
  HeadlessFrontEnd script_;
  const Program* program_ = nullptr;
  const WatchedPorts* ports_ = nullptr;
  const SimulatedRfUnit* unit_ = nullptr;
};

// The report of an ending waits for a key; a script without one left ends the wait.
template <typename Report>
void ShowEnding(Report report) {
  try {
    report();
  } catch (const HostError&) {
  } catch (const BreakSignal&) {
  }
}

void Run(const WorkFolder& folder, KeyScript script) {
  KeyBuffer keys;
  CheckingOperator frontEnd(keys, std::move(script));
  VirtualClock clock(kPassSeconds);
  SimulatedRfUnit unit(DefaultScene());
  WatchedPorts ports(unit);
  Console console(keys, frontEnd, clock);
  Files files(folder.path(), {});
  auto p = std::make_unique<Program>(console, ports, clock, files);
  p->sweepsLeft = kMostSweeps;
  ports.Watch(console.screen());
  frontEnd.Attach(*p, ports, unit);
  try {
    MainCycle(*p);
  } catch (const ProgramEndSignal& end) {
    Expect(end.status == kExitNormal, "the run ended with status " + std::to_string(end.status));
  } catch (const FatalErrorSignal& fatal) {
    Finding("the run ended with fatal error " + std::to_string(CodeNumber(fatal.code)));
  } catch (const BreakSignal&) {
    files.AbandonOutput();
    ShowEnding([&] { console.ShowBreakEnding(); });
  } catch (const HostError&) {
    // The script was used up at a prompt or in the pause.
  } catch (const WorkSpent&) {
  } catch (const std::exception& e) {
    Finding(std::string("the run ended with an exception: ") + e.what());
  }
  files.CloseAllFiles();
  CheckTextScreen(console.screen(), "the end of the run");
  const std::string protocol = unit.ProtocolSummary();
  Expect(protocol.empty(), "the port saw a line sequence the program never makes: " + protocol);
}

}  // namespace
}  // namespace dsa98::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace dsa98;
  using namespace dsa98::fuzz;
  static const WorkFolder& folder = FolderWithBaseDat();
  KeyScript script;
  try {
    script = KeyScript(std::string(reinterpret_cast<const char*>(data), size), "the fuzzed script");
  } catch (const HostError&) {
    return -1;  // no key script: not worth keeping
  }
  Run(folder, std::move(script));
  return 0;
}
