// What the window needs of X11 itself, past SDL.
#pragma once

struct SDL_Window;

namespace dsa98 {

// For a window on an X display, before SDL's video is set up: an X error that SDL's own wake-up
// causes once the window is gone is let pass instead of ending the program.
void ForgiveLateWakeUps();

// Whether a window manager looks after the window's frame and full screen: on an X display only
// when one has said so (EWMH's _NET_SUPPORTING_WM_CHECK); on any other display always.
bool HasWindowManager(SDL_Window* window);

// Whether the X server lets a client draw with the graphics card itself (the DRI3 or DRI2
// extension). Without it OpenGL on X is drawn by a software rasteriser in the program. Off an X
// display: true, as nothing can be told before a renderer is made.
bool OffersDirectRendering(SDL_Window* window);

// Asks the window manager to set the frame it will put around the window before the window is
// shown (EWMH's _NET_REQUEST_FRAME_EXTENTS), so that SDL learns the borders in time to size it.
void RequestFrameExtents(SDL_Window* window);

// The window on its X connection, once it is made (nothing when it is not on X). From then on
// the loss of either ends the program no more (Xlib's default is an exit with status 1, without
// the captures and with a temporary file left): an error of a request on the window that another
// client has destroyed (BadWindow, BadDrawable), or a connection that broke (the server gone,
// xdotool windowkill), is noted instead, and WindowLost() tells it to the window's thread, which
// ends the run as a closed window does.
void WatchWindow(SDL_Window* window);
bool WindowLost();

// The descriptor of the window's X connection, or -1 when it is not on X.
int XConnectionOf(SDL_Window* window);

}  // namespace dsa98
