// The window's own costs while the analyzer runs: the CPU time of the window's thread per second
// of sweeping on the real clock in either drawing mode (front_end_bench has the sequential one
// beside the other front ends), and the time from a key event to the key in the program's buffer.
//
// It needs a display: run it under a virtual X server (`xvfb-run -a build/release/bench/window_bench`),
// or with SDL_VIDEODRIVER=offscreen for the window's own part without an X server.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "control/program.h"
#include "platform/clock/real_clock.h"
#include "host/input_router.h"
#include "platform/frontend/window/window_front_end.h"
#include "platform/sim/scene.h"
#include "platform/sim/simulated_rf_unit.h"
#include "runtime/files.h"
#include "sweep/trace_drawing.h"
#include "sweep_setup.h"

// Last: Xlib defines macros (None, BadValue) that the program's own names would run into.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace dsa98 {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPassSeconds = 25e-6;

double CpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

std::unique_ptr<WindowFrontEnd> OpenWindow(benchmark::State& state, InputRouter& input, const dsa98::Clock& clock) {
  try {
    return std::make_unique<WindowFrontEnd>(std::make_unique<WindowDisplay>(), input, clock,
                                            WindowFrontEnd::Settings{2});
  } catch (const WindowUnavailable& e) {
    state.SkipWithError((std::string("no window: ") + e.what()).c_str());
    return nullptr;
  }
}

// Sweeps of span 12.5 MHz (501 samples, 1.4 s each) in batch or sequential drawing for the time
// given; the counter is the window thread's CPU time over the wall time, in percent of one core.
void BM_WindowThreadCpu(benchmark::State& state) {
  const auto mode = state.range(0) == 1 ? SweepMode::Batch : SweepMode::Sequential;
  const double seconds = static_cast<double>(state.range(1));
  KeyBuffer keys;
  RealClock clock(kPassSeconds);
  InputRouter input(keys, nullptr);
  auto window = OpenWindow(state, input, clock);
  if (!window) return;
  clockid_t windowThread;
  pthread_getcpuclockid(pthread_self(), &windowThread);
  double percent = 0, allButAnalyzer = 0, frames = 0;
  for (auto _ : state) {
    window->Run([&] {
      Console console(keys, *window, clock);
      Files files(std::filesystem::temp_directory_path(), {});
      SimulatedRfUnit unit(DefaultScene());
      Program p(console, unit, clock, files);
      SetUpSweep(p, 12.5f, mode);
      const double cpu0 = CpuSeconds(windowThread);
      const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), analyzer0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      const auto wall0 = Clock::now();
      int sweeps = 0;
      while (std::chrono::duration<double>(Clock::now() - wall0).count() < seconds) {
        SweepRun run = SweepRunOf(p);
        if (mode == SweepMode::Batch) SweepBatch(run);
        else SweepSequential(run);
        console.OperatorTurn(Turn::KeyPoll);
        ++sweeps;
      }
      const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
      percent = 100.0 * (CpuSeconds(windowThread) - cpu0) / wall;
      // Everything but the analyzer: the window's thread and the threads of the renderer
      // (a software OpenGL keeps threads of its own).
      const double others = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) - (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - analyzer0);
      allButAnalyzer = 100.0 * others / wall;
      frames = sweeps;
      return 0;
    });
  }
  state.counters["window_cpu_percent"] = percent;
  state.counters["not_analyzer_percent"] = allButAnalyzer;
  state.counters["sweeps"] = frames;
}
BENCHMARK(BM_WindowThreadCpu)->Args({1, 6})->Args({2, 6})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The X window of ours, found by its title.
Window FindOurWindow(Display* x, Window under) {
  char* name = nullptr;
  if (XFetchName(x, under, &name) && name) {
    const bool ours = std::strncmp(name, "dsa98", 5) == 0;
    XFree(name);
    if (ours) return under;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, under, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindOurWindow(x, children[i]);
  if (children) XFree(children);
  return found;
}

// A key press sent to the window through the X server (as synthetic events, the way xdotool's
// --window does), timed until the program's thread pops the key from its buffer. With no X
// server, SDL's own queue is the start instead.
void BM_KeyToBuffer(benchmark::State& state) {
  KeyBuffer keys;
  RealClock clock(kPassSeconds);
  InputRouter input(keys, nullptr);
  auto window = OpenWindow(state, input, clock);
  if (!window) return;
  Display* x = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
  std::vector<double> micros;
  window->Run([&] {
    Window target = 0;
    for (int k = 0; k < 200 && x && !target; ++k, SDL_Delay(10)) target = FindOurWindow(x, DefaultRootWindow(x));
    SDL_Delay(300);  // the window is shown and idle
    for (auto _ : state) {
      const auto start = Clock::now();
      if (target) {
        XKeyEvent press{};
        press.type = KeyPress;
        press.display = x;
        press.window = target;
        press.root = DefaultRootWindow(x);
        press.keycode = XKeysymToKeycode(x, XK_5);
        press.same_screen = True;
        XSendEvent(x, target, True, KeyPressMask, reinterpret_cast<XEvent*>(&press));
        XKeyEvent release = press;
        release.type = KeyRelease;
        XSendEvent(x, target, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&release));
        XFlush(x);
      } else {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strcpy(event.text.text, "5");
        SDL_PushEvent(&event);
      }
      const auto deadline = start + std::chrono::seconds(2);
      while (!keys.Pop() && Clock::now() < deadline) {
      }
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      state.SetIterationTime(micros.back() * 1e-6);
      SDL_Delay(20);  // the window's thread is asleep again, as between two key strokes
    }
    return 0;
  });
  if (x) XCloseDisplay(x);
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["max_us"] = micros.back();
  state.counters["through_x"] = x ? 1 : 0;
}
BENCHMARK(BM_KeyToBuffer)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dsa98

BENCHMARK_MAIN();
