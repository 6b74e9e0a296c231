#include "platform/frontend/window/window_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <atomic>

namespace dsa98 {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using IoErrorHandler = int (*)(Display*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using IoErrorExitHandler = void (*)(Display*, void*);
using SetIoErrorExitHandler = void (*)(Display*, IoErrorExitHandler, void*);

// Xlib's error handlers are one for the whole process and are called without any context, so the
// handler it had before ours is kept here, for every other error, with the window watched and
// whether it is lost.
ErrorHandler previousHandler = nullptr;
std::atomic<unsigned long> watchedWindow{0};
std::atomic<bool> lost{false};

// The Xlib that SDL's driver loads (the program does not link it itself); kept loaded, as the
// handlers stay with it.
void* Xlib() {
  static void* const xlib = dlopen("libX11.so.6", RTLD_LAZY);
  return xlib;
}

// A thread that pushes an event while the window's thread waits for one makes SDL wake that wait
// with an event sent to the window, on a connection of SDL's own. The server takes the requests of
// two connections in any order: it may take that one after the window's thread has destroyed the
// window, and answer it with BadWindow, which Xlib's default handler makes an exit with status 1
// (or a hang, when it exits in the middle of closing the display). Nothing waits for that event
// any more, so the error is let pass. Any other request on a window that is gone means that
// another client destroyed it.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  const unsigned long window = watchedWindow.load();
  if (window != 0 && error->resourceid == window && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    lost = true;
    return 0;
  }
  return previousHandler ? previousHandler(display, error) : 0;
}

// Xlib says nothing more of a connection that broke than this; the window's thread says the rest.
int OnBrokenConnection(Display*) {
  lost = true;
  return 0;
}

// Xlib's own would exit; returning instead leaves the connection marked broken, and every
// further call on it returns at once.
void StayAfterBrokenConnection(Display*, void*) { lost = true; }

}  // namespace

void ForgiveLateWakeUps() {
  void* xlib = Xlib();
  if (!xlib) return;
  if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"))) {
    const ErrorHandler previous = set(OnXError);
    if (previous != OnXError) previousHandler = previous;
  }
}

void WatchWindow(SDL_Window* window) {
  SDL_SysWMinfo system{};
  SDL_VERSION(&system.version);
  if (SDL_GetWindowWMInfo(window, &system) != SDL_TRUE || system.subsystem != SDL_SYSWM_X11) return;
  watchedWindow = system.info.x11.window;
  void* xlib = Xlib();
  if (!xlib) return;
  // Xlib 1.7 and later let a broken connection be survived; with an older one it still exits.
  auto setExit = reinterpret_cast<SetIoErrorExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
  auto setIo = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (!setExit || !setIo) return;
  setIo(OnBrokenConnection);
  setExit(system.info.x11.display, StayAfterBrokenConnection, nullptr);
}

bool WindowLost() { return lost.load(); }

}  // namespace dsa98
