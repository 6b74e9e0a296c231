#include "platform/frontend/window/window_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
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

namespace {

struct XWindowOf {
  Display* display = nullptr;
  Window window = 0;
};

XWindowOf XWindowOfSdl(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// The window named by a window property of type WINDOW, or 0.
Window WindowProperty(Display* display, Window of, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    found = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return found;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool HasWindowManager(SDL_Window* window) {
  const XWindowOf x = XWindowOfSdl(window);
  if (!x.display) return true;
  const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window child = WindowProperty(x.display, DefaultRootWindow(x.display), check);
  if (!child) return false;
  // A window manager that has gone may have left the root's property behind, naming a window that
  // is gone too: the error of that question is no one else's.
  XSync(x.display, False);
  const XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  const Window self = WindowProperty(x.display, child, check);
  XSync(x.display, False);
  XSetErrorHandler(previous);
  return self == child;
}

bool OffersDirectRendering(SDL_Window* window) {
  const XWindowOf x = XWindowOfSdl(window);
  if (!x.display) return true;
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(x.display, "DRI3", &opcode, &event, &error) ||
         XQueryExtension(x.display, "DRI2", &opcode, &event, &error);
}

void RequestFrameExtents(SDL_Window* window) {
  const XWindowOf x = XWindowOfSdl(window);
  if (!x.display) return;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = x.window;
  request.xclient.message_type = XInternAtom(x.display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureNotifyMask | SubstructureRedirectMask,
             &request);
  XFlush(x.display);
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

int XConnectionOf(SDL_Window* window) {
  const XWindowOf x = XWindowOfSdl(window);
  return x.display ? ConnectionNumber(x.display) : -1;
}

}  // namespace dsa98
