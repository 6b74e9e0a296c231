// One sweep on the real clock against the sum of the delays it must make.
//
// With delayCount 100 and the pass time P, a batch sweep of 500 steps waits 2 x 100 passes after
// the frame pulse and 100 \ 10 + 100 passes for each of its 501 samples. Everything else (port
// writes, the simulated unit, the correction, the drawing) should vanish beside that: the counter
// `ratio` is the measured sweep time over the delays' sum.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "console/console.h"
#include "console/keyboard.h"
#include "runtime/files.h"
#include "control/planning.h"
#include "model/program.h"
#include "display/graticule.h"
#include "platform/frontend/headless_operator.h"
#include "platform/clock/real_clock.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "sweep/trace_drawing.h"

namespace dsa98 {
namespace {

constexpr double kPassSeconds = 25e-6;
constexpr int16_t kDelayCount = 100;

void BM_RealClockSweep(benchmark::State& state) {
  const float spanMHz = static_cast<float>(state.range(0)) / 10.0f;
  KeyBuffer keys;
  HeadlessOperator frontEnd(keys, {});
  RealClock clock(kPassSeconds);
  Console console(keys, frontEnd, clock);
  Files files(std::filesystem::temp_directory_path(), {});
  SimulatedRfUnit unit(DefaultScene());
  Program p(console, unit, clock, files);
  InitDisplayTables(p);
  p.sweep.delayCount = kDelayCount;
  p.sweep.sweepMode = SweepMode::Batch;
  p.sweep.autoStep = 1;
  p.sweep.attCs = 20;
  p.sweep.attUv = 10;
  p.sweep.bias = 400;
  p.sweep.centerMHz = 500;
  p.sweep.spanRequestMHz = spanMHz;
  ChooseBand(p.sweep);
  PlanNextSweep(p.sweep);
  console.SetClip(80, 50, 580, 370);

  const int samples = 501 * (p.sweep.stepCount / 500);
  const double delays = (2.0 * kDelayCount + samples * (kDelayCount / 10 + kDelayCount)) * kPassSeconds;
  double measured = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    SweepBatch(p);
    measured += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["delays_s"] = delays;
  state.counters["sweep_s"] = measured / static_cast<double>(state.iterations());
  state.counters["ratio"] = measured / static_cast<double>(state.iterations()) / delays;
}
// Span 12.5 MHz (501 samples, 1.38 s of delays) and 25 MHz (1002 samples).
BENCHMARK(BM_RealClockSweep)->Arg(125)->Arg(250)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dsa98

BENCHMARK_MAIN();
