/*
 * Gives the program its window in steps: the entry checks that both sides match, OpenDisplay tries
 * the display and reports failure as text, and MakeFrontEnd hands that display on to the front
 * end.
 */
#include "platform/frontend/window/window_module.h"

#include <cstring>
#include <utility>

#include "platform/frontend/window/window_front_end.h"
#include "version.h"

namespace dsa98 {

namespace {

class SdlWindowModule : public WindowModule {
 public:
  std::string OpenDisplay() override {
    try {
      display_ = std::make_unique<WindowDisplay>();
      return {};
    } catch (const WindowUnavailable& e) {
      return e.what();
    }
  }

  std::unique_ptr<FrontEnd> MakeFrontEnd(InputRouter& input, const Clock& clock,
                                         const WindowSettings& settings) override {
    // Empty if OpenDisplay failed or was not called, or once an earlier call moved the display
    // out; a failure here is thrown to the caller.
    if (!display_) display_ = std::make_unique<WindowDisplay>();
    return std::make_unique<WindowFrontEnd>(std::move(display_), input, clock, settings);
  }

 private:
  std::unique_ptr<WindowDisplay> display_;
};

}  // namespace

}  // namespace dsa98

extern "C" dsa98::WindowModule* dsa98_window_module(const char* version, int interface) {
  if (interface != dsa98::kWindowModuleInterface || !version || std::strcmp(version, DSA98_VERSION) != 0) return nullptr;
  return new dsa98::SdlWindowModule;
}
