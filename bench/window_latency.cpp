// The time from a key to the screen in the program's window, as a user would see it: the window
// of a running dsa98 waits at the centre's prompt; a digit is sent to it and the prompt's cell is
// read back from the X server until the digit shows, then Backspace until it is gone again.
//
//   window_latency [COUNT]     (DISPLAY names the X server; the window's scale must be 1)
//
// Prints one line of JSON: {"median_ms": ..., "p90_ms": ..., "count": N}. The keys are X events
// sent to the window (as xdotool --window sends them); bench/run starts the server and the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The prompt "Center MHz ? " on row 2, below the delay count, leaves the cursor at column 14: its
// 8 x 16 cell.
constexpr int kCellX = 13 * 8, kCellY = 1 * 16, kCellWidth = 8, kCellHeight = 16;

Window FindWindow(Display* x, Window under) {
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
  for (unsigned i = 0; i < count && !found; ++i) found = FindWindow(x, children[i]);
  if (children) XFree(children);
  return found;
}

void SendKey(Display* x, Window window, KeySym key) {
  XKeyEvent press{};
  press.type = KeyPress;
  press.display = x;
  press.window = window;
  press.root = DefaultRootWindow(x);
  press.keycode = XKeysymToKeycode(x, key);
  press.same_screen = True;
  XSendEvent(x, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&press));
  XKeyEvent release = press;
  release.type = KeyRelease;
  XSendEvent(x, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&release));
  XFlush(x);
}

// Whether the cell holds a glyph: pixels of more than one colour (the cursor is one block).
bool CellHoldsAGlyph(Display* x, Window window) {
  XImage* cell = XGetImage(x, window, kCellX, kCellY, kCellWidth, kCellHeight, AllPlanes, ZPixmap);
  if (!cell) return false;
  const unsigned long first = XGetPixel(cell, 0, 0);
  bool mixed = false;
  for (int y = 0; y < kCellHeight && !mixed; ++y)
    for (int px = 0; px < kCellWidth && !mixed; ++px) mixed = XGetPixel(cell, px, y) != first;
  XDestroyImage(cell);
  return mixed;
}

// Milliseconds from the key until the cell is as wanted, or a negative number after 2 s.
double Timed(Display* x, Window window, KeySym key, bool glyph) {
  const auto start = Clock::now();
  SendKey(x, window, key);
  while (Clock::now() - start < std::chrono::seconds(2)) {
    if (CellHoldsAGlyph(x, window) == glyph) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 40;
  Display* x = XOpenDisplay(nullptr);
  if (!x) {
    std::fprintf(stderr, "window_latency: no X display\n");
    return 2;
  }
  Window window = 0;
  for (int k = 0; k < 500 && !window; ++k, std::this_thread::sleep_for(std::chrono::milliseconds(20)))
    window = FindWindow(x, DefaultRootWindow(x));
  if (!window) {
    std::fprintf(stderr, "window_latency: no dsa98 window\n");
    return 2;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // shown and waiting at the prompt
  std::vector<double> times;
  for (int k = 0; k < count; ++k) {
    for (auto [key, glyph] : {std::pair{XK_5, true}, std::pair{XK_BackSpace, false}}) {
      const double ms = Timed(x, window, key, glyph);
      if (ms < 0) {
        std::fprintf(stderr, "window_latency: the window did not show the key within 2 s\n");
        return 1;
      }
      times.push_back(ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));  // as between two key strokes
    }
  }
  std::sort(times.begin(), times.end());
  std::printf("{\"median_ms\": %.2f, \"p90_ms\": %.2f, \"count\": %zu}\n", times[times.size() / 2],
              times[times.size() * 9 / 10], times.size());
  XCloseDisplay(x);
  return 0;
}
