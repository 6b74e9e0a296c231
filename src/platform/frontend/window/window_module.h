// The window as a module of its own (dsa98-window.so), which the program opens only when it shows
// a window: SDL and the display's libraries are loaded with it, so that a run headless or in a
// terminal loads none of them. The module calls the program's own code, which the program exports
// to it; the two come from the same build.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/frontend/common/front_end.h"

namespace dsa98 {

class Clock;
class InputRouter;

// The window's options (--scale, --aspect).
struct WindowSettings {
  int scale = 0;               // the first size: 0 the largest whole scale that fits the display, else 1..8
  bool anyScale = false;       // --scale fit: a bigger window is filled with any scale that keeps the proportions
  bool monitorAspect = false;  // --aspect 4:3: the screen in the proportions of the PC-98's monitor
};

// Whether the environment names a display (DISPLAY, WAYLAND_DISPLAY) or SDL's driver for one.
inline bool NamesADisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

class WindowModule {
 public:
  virtual ~WindowModule() = default;
  // Opens the display for the window, on the thread that will show it. Returns why it cannot, in a
  // few words ("no display", "the display :9 cannot be opened"), or "" when it is open.
  virtual std::string OpenDisplay() = 0;
  // The window on the display opened. Throws HostError (Device) when it cannot be had.
  virtual std::unique_ptr<FrontEnd> MakeFrontEnd(InputRouter& input, const Clock& clock,
                                                 const WindowSettings& settings) = 0;
};

// The module's one entry, found by this name; each call makes a module object of its own. It gives
// null to a program of another version or interface (kWindowModuleInterface changes whenever
// WindowModule does).
inline constexpr char kWindowModuleEntry[] = "dsa98_window_module";
inline constexpr int kWindowModuleInterface = 1;
extern "C" WindowModule* dsa98_window_module(const char* version, int interface);

}  // namespace dsa98
