#include "platform/frontend/window/window_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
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

}  // namespace dsa98
