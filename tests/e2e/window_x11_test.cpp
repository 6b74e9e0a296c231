// The window's X error handler on a virtual X server: the BadWindow of an event sent to a window
// that is gone (SDL's late wake-up) is let pass, every other error still reaches the handler
// that was there before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "e2e/x_display.h"
#include "platform/frontend/window/window_x11.h"

// Last: Xlib's macros (None, Bool, ...) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace dsa98::e2e {
namespace {

std::vector<int> requestsThatFailed;

int Record(Display*, XErrorEvent* error) {
  requestsThatFailed.push_back(error->request_code);
  return 0;
}

TEST(WindowX11Test, OnlyTheWakeUpOfAWindowThatIsGoneIsLetPass) {
  if (std::string missing = VirtualDisplay::Missing(); !missing.empty()) {
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") FAIL() << missing << " missing";
    GTEST_SKIP() << missing << " is not installed (scripts/setup.sh installs it)";
  }
  VirtualDisplay display;
  const XErrorHandler before = XSetErrorHandler(Record);
  ForgiveLateWakeUps();
  Display* x = XOpenDisplay(display.name().c_str());
  ASSERT_NE(x, nullptr);
  const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(x, gone);
  XEvent wakeUp{};
  wakeUp.xclient.type = ClientMessage;
  wakeUp.xclient.window = gone;
  wakeUp.xclient.format = 8;
  XSendEvent(x, gone, False, NoEventMask, &wakeUp);
  XSync(x, False);
  EXPECT_TRUE(requestsThatFailed.empty());
  XMapWindow(x, gone);
  XSync(x, False);
  EXPECT_EQ(requestsThatFailed, std::vector<int>{X_MapWindow});
  XCloseDisplay(x);
  XSetErrorHandler(before);
}

}  // namespace
}  // namespace dsa98::e2e
