// The sample read's ten bits as one transaction of the simulated unit against the same bits made
// access by access, in whole sweeps of the program with a port log and a VCD over the unit: the
// same samples, the same port log and VCD, the same verdicts of the checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "control/main_cycle.h"
#include "control/program.h"
#include "link/ports.h"
#include "model/planning.h"
#include "platform/clock/virtual_clock.h"
#include "platform/port/port_log.h"
#include "platform/port/port_vcd.h"
#include "platform/port/trace_writer.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "runtime/files.h"
#include "support/console_fakes.h"
#include "support/one_by_one_ports.h"
#include "support/temp_folder.h"
#include "sweep/acquisition.h"
#include "sweep/sweep_run.h"

namespace dsa98 {
namespace {

using testing::OneByOne;

// The program from its full start over the simulated unit with a port log and a VCD over it: the
// transaction answered at once below them, or the accesses made one by one above them.
class ProgramRun {
 public:
  explicit ProgramRun(bool oneByOne) : top_(oneByOne ? static_cast<Ports&>(oneByOne_) : vcd_) {
    std::filesystem::copy_file(std::string(DSA98_EXAMPLES) + "/BASE.DAT", folder_.path() / "BASE.DAT");
    RunFullStart(p);
  }

  // A whole sweep of the acquisition; returns its samples.
  std::vector<int16_t> Sweep(float centerMHz, float spanMHz) {
    p.state.sweep.centerMHz = centerMHz;
    p.state.sweep.spanRequestMHz = spanMHz;
    ChooseBand(p.state.sweep);
    PlanNextSweep(p.state.sweep);
    p.ports.WritePort(DataPort, LinesIdle);
    SweepRun run = SweepRunOf(p);
    BeginSweep(run);
    for (int16_t i = 0; i <= 500; ++i) AcquireColumn(run, i);
    return {p.state.samples.begin(), p.state.samples.end()};
  }

  std::string Log() {
    EXPECT_EQ(trace_.Close(), "");
    return folder_.Read("ports.log");
  }
  std::string Vcd() {
    EXPECT_EQ(vcdTrace_.Close(), "");
    return folder_.Read("ports.vcd");
  }

 private:
  testing::TempFolder folder_;
  KeyBuffer keys_;
  testing::QuietOperator frontEnd_{keys_};
  VirtualClock clock_{25e-6};
  TraceWriter trace_{(folder_.path() / "ports.log").string(), "--port-log ports.log", 1'000'000'000};
  TraceWriter vcdTrace_{(folder_.path() / "ports.vcd").string(), "--port-vcd ports.vcd", 1'000'000'000};

 public:
  SimulatedRfUnit unit{DefaultScene()};

 private:
  PortLog log_{unit, trace_};
  PortVcd vcd_{log_, clock_, vcdTrace_};
  OneByOne oneByOne_{vcd_};
  Ports& top_;
  Console console_{keys_, frontEnd_, clock_};
  Files files_{folder_.path(), {}};

 public:
  Program p{console_, top_, clock_, files_};
};

// Where two traces of some megabytes part, with a few lines of each from there; empty when equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  const auto [at, unused] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  const size_t offset = static_cast<size_t>(at - a.begin());
  return "from byte " + std::to_string(offset) + " of " + std::to_string(a.size()) + " and " +
         std::to_string(b.size()) + ":\n" + a.substr(offset, 40) + "\n---\n" + b.substr(offset, 40);
}

TEST(SampleBits, AtOnceAndOneByOneGiveTheSameSamplesTracesAndVerdicts) {
  ProgramRun atOnce(false), oneByOne(true);
  struct Plan {
    float center, span;
  };
  for (const Plan plan : {Plan{500, 100}, Plan{800, 1600}, Plan{1500, 12.5f}, Plan{100, 0}}) {
    EXPECT_EQ(atOnce.Sweep(plan.center, plan.span), oneByOne.Sweep(plan.center, plan.span)) << plan.span;
    EXPECT_EQ(atOnce.p.state.trace, oneByOne.p.state.trace) << plan.span;
  }
  // Accesses the program never makes, between the sweeps: reported the same way.
  for (ProgramRun* run : {&atOnce, &oneByOne}) {
    run->p.ports.ReadPort(StatusPort);
    run->p.ports.WritePort(DataPort, 0x0C);
  }
  EXPECT_EQ(atOnce.Sweep(500, 100), oneByOne.Sweep(500, 100));
  EXPECT_EQ(atOnce.unit.checker().Summary(), oneByOne.unit.checker().Summary());
  EXPECT_EQ(atOnce.unit.checker().Count(ProtocolChecker::StrayRead), 1);
  EXPECT_EQ(atOnce.unit.checker().readsSeen(), oneByOne.unit.checker().readsSeen());
  EXPECT_EQ(atOnce.unit.checker().framesSeen(), 5);
  EXPECT_EQ(FirstDifference(atOnce.Log(), oneByOne.Log()), "");
  EXPECT_EQ(FirstDifference(atOnce.Vcd(), oneByOne.Vcd()), "");
}

}  // namespace
}  // namespace dsa98
