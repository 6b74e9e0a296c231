// The window's module (dsa98-window.so), opened only when the window is to be shown: beside the
// program in a build folder, or where it is installed (lib/dsa98 beside the program's bin/).
#pragma once

#include <memory>
#include <string>

#include "platform/frontend/window/window_module.h"

namespace dsa98 {

class WindowLoader {
 public:
  // Loads the module and opens the display. Returns why the window cannot be had, in a few words
  // for the user (no display named, the module missing, of another build or not loadable, the
  // display not to be opened), or "" when it can.
  std::string OpenDisplay();
  // The window, after OpenDisplay has given "". Throws HostError (Device) when it cannot be had.
  std::unique_ptr<FrontEnd> MakeFrontEnd(InputRouter& input, const Clock& clock, const WindowSettings& settings);

 private:
  std::string Load();

  // The module stays loaded to the program's end: its code runs until the very last (a front
  // end's callbacks, the writer's note of a screenshot).
  std::unique_ptr<WindowModule> module_;
};

}  // namespace dsa98
