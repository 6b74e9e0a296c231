// One sweep's acquisition (BeginSweep, then AcquireColumn 0..500) against the simulated RF unit on
// the virtual clock, at 500, 2000 and 16000 steps. The time per sample should not depend on the
// step count: the acquisition grows linearly with the samples it reads.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "console/console.h"
#include "console/keyboard.h"
#include "runtime/files.h"
#include "model/planning.h"
#include "control/program.h"
#include "link/link.h"
#include "link/ports.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "platform/clock/virtual_clock.h"
#include "sweep/acquisition.h"

namespace dsa98 {
namespace {

// Nobody at the keyboard: the acquisition never waits for a key.
class NoOperator : public Operator {
 public:
  void BeginTurn(Turn) override {}
  void AwaitKeys(Turn) override { throw ScriptExhausted{"no keys in the benchmark"}; }
  void Present(const Screen&) override {}
};

struct Bench {
  explicit Bench(const Scene& scene) : unit(scene) {
    p.state.sweep.autoStep = 1;
    p.state.sweep.delayCount = 100;  // what the calibration measures with a pass of 25 us
    p.state.calTable[0] = {144, 138, 132, 126, 120, 114, 108, 102, 96, 90, 84, 78, 72};
    p.state.calTable[1] = {72, 66, 60, 54, 48, 42, 36, 30, 24, 18, 12, 6, -6};
  }

  void Plan(float centerMHz, float spanMHz) {
    p.state.sweep.centerMHz = centerMHz;
    p.state.sweep.spanRequestMHz = spanMHz;
    ChooseBand(p.state.sweep);
    PlanNextSweep(p.state.sweep);
  }

  KeyBuffer keys;
  NoOperator frontEnd;
  VirtualClock clock{25e-6};
  SimulatedRfUnit unit;
  Console console{keys, frontEnd, clock};
  Files files{std::filesystem::temp_directory_path(), {}};
  Program p{console, unit, clock, files};
};

// state.range(0): the span request in MHz (10 -> 500 steps, 100 -> 2000, 1600 -> 16000).
void BM_SweepAcquisition(benchmark::State& state) {
  Bench bench(DefaultScene());
  bench.Plan(800, static_cast<float>(state.range(0)));
  const int16_t stepCount = bench.p.state.sweep.stepCount;
  for (auto _ : state) {
    bench.p.ports.WritePort(DataPort, LinesIdle);
    SweepRun run = SweepRunOf(bench.p);
    BeginSweep(run);
    for (int16_t i = 0; i <= kLastColumn; ++i) AcquireColumn(run, i);
    benchmark::DoNotOptimize(bench.p.state.trace.data());
    benchmark::ClobberMemory();
  }
  const int64_t samplesPerSweep = kColumns * static_cast<int64_t>(bench.p.state.samplesPerColumn);
  state.SetItemsProcessed(state.iterations() * samplesPerSweep);
  state.counters["steps"] = stepCount;
  state.counters["samples"] = static_cast<double>(samplesPerSweep);
  state.counters["time_per_sample"] = benchmark::Counter(static_cast<double>(samplesPerSweep),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
  state.counters["virtual_s_per_sweep"] =
      static_cast<double>(bench.clock.Nanoseconds()) * 1e-9 / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SweepAcquisition)->Arg(10)->Arg(100)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dsa98

BENCHMARK_MAIN();
