// The sample read's ten bits as one transaction of the simulated unit against the same bits made
// access by access: the same samples, the same port log and VCD, the same verdicts of the checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "control/main_cycle.h"
#include "control/planning.h"
#include "link/link.h"
#include "link/ports.h"
#include "model/program.h"
#include "platform/clock/virtual_clock.h"
#include "platform/port/port_log.h"
#include "platform/port/port_vcd.h"
#include "platform/port/trace_writer.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "runtime/files.h"
#include "runtime/program_end.h"
#include "support/fakes.h"
#include "sweep/acquisition.h"

namespace dsa98 {
namespace {

// Passes every access on and keeps the transaction's default, so the unit below sees each
// access of the sample bits on its own.
class OneByOne : public Ports {
 public:
  explicit OneByOne(Ports& inner) : inner_(inner) {}
  void WritePort(uint16_t port, uint8_t value) override { inner_.WritePort(port, value); }
  uint8_t ReadPort(uint16_t port) override { return inner_.ReadPort(port); }

 private:
  Ports& inner_;
};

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
    p.sweep.centerMHz = centerMHz;
    p.sweep.spanRequestMHz = spanMHz;
    ChooseBand(p.sweep);
    PlanNextSweep(p.sweep);
    p.ports.WritePort(DataPort, LinesIdle);
    BeginSweep(p);
    for (int16_t i = 0; i <= 500; ++i) AcquireColumn(p, i);
    return {p.samples.begin(), p.samples.end()};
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
    EXPECT_EQ(atOnce.p.trace, oneByOne.p.trace) << plan.span;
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

// Anywhere but right after a read start the unit makes the accesses one by one, with what the
// checker says of them.
TEST(SampleBits, WithoutAReadStartTheAccessesAreMadeOneByOne) {
  SimulatedRfUnit unit(DefaultScene());
  SimulatedRfUnit reference(DefaultScene());
  OneByOne oneByOne(reference);
  std::atomic<bool> noBreak{false};
  for (Ports* ports : {static_cast<Ports*>(&unit), static_cast<Ports*>(&oneByOne)}) {
    ports->WritePort(DataPort, LinesIdle);
    SampleStatus status{};
    EXPECT_EQ(ports->ReadSampleBits(status, noBreak), kSampleBitAccesses);
  }
  // The first 8 after the 10 is a read start (before any frame): a read of the same verdicts.
  EXPECT_EQ(unit.checker().Summary(), reference.checker().Summary());
  EXPECT_EQ(unit.checker().readsSeen(), 1);
  EXPECT_EQ(unit.checker().Count(ProtocolChecker::ReadBeforeFrame), 1);
}

// The unit looks at the break once: set before the transaction, no access is made.
TEST(SampleBits, ABreakBeforeTheBitsMakesNoAccess) {
  SimulatedRfUnit unit(DefaultScene());
  unit.WritePort(DataPort, LinesIdle);
  unit.WritePort(DataPort, LinesClockLow);
  std::atomic<bool> breakRequested{true};
  SampleStatus status{};
  EXPECT_EQ(unit.ReadSampleBits(status, breakRequested), 0);
  EXPECT_EQ(unit.checker().Total(), 1) << unit.checker().Summary();
  EXPECT_EQ(unit.checker().Count(ProtocolChecker::ReadBeforeFrame), 1);
  // The read goes on where it stood: the first bit's pair, one by one.
  unit.WritePort(DataPort, LinesClockLow);
  unit.WritePort(DataPort, LinesIdle);
  unit.ReadPort(StatusPort);
  EXPECT_EQ(unit.checker().Count(ProtocolChecker::StrayRead), 0);
}

}  // namespace
}  // namespace dsa98
