// The link's time base on the real clock, and the sample rate of the simulated unit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <atomic>
#include <vector>

#include "model/planning.h"
#include "link/link.h"
#include "link/ports.h"
#include "model/sweep_settings.h"
#include "platform/clock/real_clock.h"
#include "platform/clock/virtual_clock.h"
#include "platform/port/port_log.h"
#include "platform/port/trace_writer.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"

namespace dsa98 {
namespace {

// The link over a clock and a port, with a break flag nobody sets and delayCount 100, what the
// calibration measures with a pass of 25 us.
struct Bench {
  Bench(Clock& clock, Ports& ports) : link{ports, clock, stop, 100} {}
  const StopFlag stop;
  LinkContext link;
};

class NoPorts : public Ports {
 public:
  void WritePort(uint16_t, uint8_t) override {}
  uint8_t ReadPort(uint16_t) override { return 0; }
};

// |actual - target| / target of Delay(delayCount) with P = 25 us and delayCount 100 (2.5 ms).
void BM_DelayErrorRealClock(benchmark::State& state) {
  RealClock clock(25e-6);
  NoPorts ports;
  Bench b(clock, ports);
  const double target = 100 * 25e-6;
  std::vector<double> errors;
  for (auto _ : state) {
    for (int k = 0; k < 200; ++k) {
      auto start = std::chrono::steady_clock::now();
      Delay(b.link, 100);
      std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      errors.push_back(std::fabs(took.count() - target) / target);
    }
  }
  std::sort(errors.begin(), errors.end());
  state.counters["median_error"] = errors[errors.size() / 2];
  state.counters["p99_error"] = errors[static_cast<size_t>(errors.size() * 0.99)];
  state.counters["max_error"] = errors.back();
}
BENCHMARK(BM_DelayErrorRealClock)->Iterations(1)->Unit(benchmark::kMillisecond);

// One sample of a sweep as the acquisition takes it: ReadSample and Delay(delayCount), on the
// virtual clock with the simulated unit and the default scene.
void BM_SampleWithDelayVirtualClock(benchmark::State& state) {
  VirtualClock clock(25e-6);
  SimulatedRfUnit unit(DefaultScene());
  Bench b(clock, unit);
  SweepSettings s;
  s.centerMHz = 500;
  s.spanRequestMHz = 1000;
  s.attCs = 20;
  s.attUv = 10;
  s.autoStep = 1;
  s.delayCount = 100;
  ChooseBand(s);
  PlanNextSweep(s);
  unit.WritePort(DataPort, LinesIdle);
  SendSetupFrame(b.link, s);
  unit.WritePort(DataPort, LinesIdle);
  int64_t samples = 0;
  for (auto _ : state) {
    // Start a new sweep every 10000 samples, as the program does, so the frequency stays in range.
    if (++samples % 10000 == 0) SendSetupFrame(b.link, s);
    benchmark::DoNotOptimize(ReadSample(b.link));
    Delay(b.link, b.link.delayCount);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["violations"] = static_cast<double>(unit.checker().Total());
}
BENCHMARK(BM_SampleWithDelayVirtualClock);

// The same with a port log (to /dev/null) over the unit: what formatting the log's lines costs.
void BM_SampleWithDelayAndPortLog(benchmark::State& state) {
  VirtualClock clock(25e-6);
  SimulatedRfUnit unit(DefaultScene());
  TraceWriter trace("/dev/null", "--port-log /dev/null", int64_t{1} << 62);
  PortLog log(unit, trace);
  Bench b(clock, log);
  SweepSettings s;
  s.centerMHz = 500;
  s.spanRequestMHz = 1000;
  s.attCs = 20;
  s.attUv = 10;
  s.autoStep = 1;
  s.delayCount = 100;
  ChooseBand(s);
  PlanNextSweep(s);
  log.WritePort(DataPort, LinesIdle);
  SendSetupFrame(b.link, s);
  log.WritePort(DataPort, LinesIdle);
  int64_t samples = 0;
  for (auto _ : state) {
    if (++samples % 10000 == 0) SendSetupFrame(b.link, s);
    benchmark::DoNotOptimize(ReadSample(b.link));
    Delay(b.link, b.link.delayCount);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleWithDelayAndPortLog);

// The same without the simulated unit's work, to show where the time goes.
void BM_SampleWithDelayNoUnit(benchmark::State& state) {
  VirtualClock clock(25e-6);
  NoPorts ports;
  Bench b(clock, ports);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadSample(b.link));
    Delay(b.link, b.link.delayCount);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleWithDelayNoUnit);

}  // namespace
}  // namespace dsa98

BENCHMARK_MAIN();
