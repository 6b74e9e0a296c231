#include "platform/frontend/window/window_x11.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace dsa98 {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// Xlib's error handler is one for the whole process and is called without any context, so the
// handler it had before ours is kept here, for every other error.
ErrorHandler previousHandler = nullptr;

// A thread that pushes an event while the window's thread waits for one makes SDL wake that wait
// with an event sent to the window, on a connection of SDL's own. The server takes the requests of
// two connections in any order: it may take that one after the window's thread has destroyed the
// window, and answer it with BadWindow, which Xlib's default handler makes an exit with status 1
// (or a hang, when it exits in the middle of closing the display). Nothing waits for that event
// any more, so the error is let pass.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace

void ForgiveLateWakeUps() {
  // The Xlib that SDL's driver loads (the program does not link it itself); kept loaded, as the
  // handler stays with it.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
  if (!xlib) return;
  if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"))) {
    const ErrorHandler previous = set(OnXError);
    if (previous != OnXError) previousHandler = previous;
  }
}

}  // namespace dsa98
