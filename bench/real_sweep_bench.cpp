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
#include "control/program.h"
#include "host/input_router.h"
#include "platform/frontend/headless/headless_front_end.h"
#include "platform/clock/real_clock.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "sweep/trace_drawing.h"
#include "sweep_setup.h"

namespace dsa98 {
namespace {

constexpr double kPassSeconds = 25e-6;
constexpr int16_t kDelayCount = kBenchDelayCount;

void BM_RealClockSweep(benchmark::State& state) {
  const float spanMHz = static_cast<float>(state.range(0)) / 10.0f;
  KeyBuffer keys;
  InputRouter input(keys, nullptr);
  HeadlessFrontEnd frontEnd(input, {});
  RealClock clock(kPassSeconds);
  Console console(keys, frontEnd, clock);
  Files files(std::filesystem::temp_directory_path(), {});
  SimulatedRfUnit unit(DefaultScene());
  Program p(console, unit, clock, files);
  SetUpSweep(p, spanMHz, SweepMode::Batch);

  const int samples = kColumns * (p.state.sweep.stepCount / kLastColumn);
  const double delays = (2.0 * kDelayCount + samples * (kDelayCount / 10 + kDelayCount)) * kPassSeconds;
  double measured = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    SweepRun run = SweepRunOf(p);
    SweepBatch(run);
    measured += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["steps"] = p.state.sweep.stepCount;
  state.counters["delays_s"] = delays;
  state.counters["sweep_s"] = measured / static_cast<double>(state.iterations());
  state.counters["ratio"] = measured / static_cast<double>(state.iterations()) / delays;
}
// The argument is the span in tenths of a MHz: 12.5 MHz is 500 steps (501 samples, 1.38 s of
// delays), 100 MHz 2000 steps (2004 samples, 5.5 s) and 1600 MHz 16000 steps (16032 samples, 44 s).
BENCHMARK(BM_RealClockSweep)->Arg(125)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealClockSweep)->Arg(1000)->Arg(16000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dsa98

BENCHMARK_MAIN();
