// The front ends' CPU while the analyzer sweeps on the real clock: the CPU time the program thread
// spends in the front end (showing the screen, turns, waits) per second of sweeping. A sequential
// sweep changes the screen all the time, so the console shows it every 16 ms.
//
// The terminal front end draws into a pseudo-terminal of 80 x 25 whose other end is read and
// thrown away; its figure adds the CPU time of its drawing thread. The window front end needs a display (xvfb-run); its figure adds the CPU time of
// the window's own thread, which draws what the program thread hands over.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include "console/console.h"
#include "console/keyboard.h"
#include "control/program.h"
#include "platform/clock/real_clock.h"
#include "host/input_router.h"
#include "platform/frontend/headless/headless_front_end.h"
#include "platform/frontend/terminal/terminal_front_end.h"
#include "platform/frontend/window/window_front_end.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "runtime/files.h"
#include "sweep/trace_drawing.h"
#include "sweep_setup.h"

namespace dsa98 {
namespace {

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Passes every call on to the front end and adds up the CPU time spent in it.
class TimedOperator : public Operator {
 public:
  explicit TimedOperator(Operator& inner) : inner_(inner) {}
  void BeginTurn(Turn turn) override { Timed([&] { inner_.BeginTurn(turn); }); }
  void AwaitKeys(Turn turn) override { Timed([&] { inner_.AwaitKeys(turn); }); }
  void Present(const Screen& screen) override {
    ++presents;
    Timed([&] { inner_.Present(screen); });
  }
  double cpuSeconds = 0;
  int presents = 0;

 private:
  template <typename F>
  void Timed(F&& call) {
    const double start = ThreadCpuSeconds();
    call();
    cpuSeconds += ThreadCpuSeconds() - start;
  }
  Operator& inner_;
};

// A pseudo-terminal of 80 x 25; what the program writes to it is read and dropped.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    drain_ = std::thread([this] {
      char buffer[65536];
      while (!stop_.load()) {
        pollfd in{master_, POLLIN, 0};
        if (poll(&in, 1, 50) > 0 && read(master_, buffer, sizeof buffer) <= 0) return;
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        drainCpuNs_.store(int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec);
      }
    });
  }
  ~PseudoTerminal() {
    stop_.store(true);
    if (drain_.joinable()) drain_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  int fd() const { return slave_; }
  // The CPU time of the thread that reads and drops, so far.
  double DrainCpuSeconds() const { return drainCpuNs_.load() * 1e-9; }

 private:
  int master_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> drainCpuNs_{0};
  std::thread drain_;
};

// One sequential sweep at span 12.5 MHz (1.38 s) on the real clock, shown by `frontEnd`.
void SweepShownBy(benchmark::State& state, KeyBuffer& keys, Operator& frontEnd, RealClock& clock) {
  TimedOperator timed(frontEnd);
  Console console(keys, timed, clock);
  Files files(std::filesystem::temp_directory_path(), {});
  SimulatedRfUnit unit(DefaultScene());
  Program p(console, unit, clock, files);
  SetUpSweep(p, 12.5f, SweepMode::Sequential);
  double wall = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    SweepRun run = SweepRunOf(p);
    SweepSequential(run);
    console.OperatorTurn(Turn::KeyPoll);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["cpu_per_s"] = timed.cpuSeconds / wall;
  state.counters["presents_per_s"] = timed.presents / wall;
  // What a Present costs the analyzer's thread.
  state.counters["us_per_present"] = timed.presents > 0 ? timed.cpuSeconds / timed.presents * 1e6 : 0;
}

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_HeadlessWhileSweeping(benchmark::State& state) {
  KeyBuffer keys;
  RealClock clock(25e-6);
  InputRouter input(keys, nullptr);
  HeadlessFrontEnd frontEnd(input, {});
  SweepShownBy(state, keys, frontEnd, clock);
}
BENCHMARK(BM_HeadlessWhileSweeping)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TerminalWhileSweeping(benchmark::State& state) {
  PseudoTerminal terminal;
  if (terminal.fd() < 0) return state.SkipWithError("no pseudo-terminal");
  KeyBuffer keys;
  RealClock clock(25e-6);
  InputRouter input(keys, nullptr);
  TerminalFrontEnd frontEnd(input, clock, terminal.fd(), terminal.fd());
  // The front end's own threads: the whole process but this thread and the drain.
  const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), threadStart = ThreadCpuSeconds();
  const double drainStart = terminal.DrainCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  SweepShownBy(state, keys, frontEnd, clock);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double others = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) - (ThreadCpuSeconds() - threadStart) -
                        (terminal.DrainCpuSeconds() - drainStart);
  state.counters["drawing_thread_cpu_per_s"] = others / wall;
  state.counters["cpu_per_s"] = state.counters["cpu_per_s"].value + others / wall;
}
BENCHMARK(BM_TerminalWhileSweeping)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WindowWhileSweeping(benchmark::State& state) {
  KeyBuffer keys;
  RealClock clock(25e-6);
  InputRouter input(keys, nullptr);
  std::unique_ptr<WindowFrontEnd> window;
  try {
    window = std::make_unique<WindowFrontEnd>(std::make_unique<WindowDisplay>(), input, clock,
                                              WindowFrontEnd::Settings{2});
  } catch (const WindowUnavailable& e) {
    return state.SkipWithError((std::string("no window: ") + e.what()).c_str());
  }
  clockid_t windowThread;
  pthread_getcpuclockid(pthread_self(), &windowThread);
  window->Run([&] {
    // The window's first picture sets up its renderer (a software OpenGL compiles its shaders
    // then): that is the start of the program, not the cost of showing a sweep.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double windowStart = CpuSeconds(windowThread);
    const auto start = std::chrono::steady_clock::now();
    SweepShownBy(state, keys, *window, clock);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double windowCpu = (CpuSeconds(windowThread) - windowStart) / wall;
    state.counters["window_thread_cpu_per_s"] = windowCpu;
    state.counters["cpu_per_s"] = state.counters["cpu_per_s"].value + windowCpu;
    return 0;
  });
}
BENCHMARK(BM_WindowWhileSweeping)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dsa98

BENCHMARK_MAIN();
