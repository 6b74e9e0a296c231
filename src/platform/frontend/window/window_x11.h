// What the window needs of X11 itself, past SDL.
#pragma once

struct SDL_Window;

namespace dsa98 {

// For a window on an X display, before SDL's video is set up: an X error that SDL's own wake-up
// causes once the window is gone is let pass instead of ending the program.
void ForgiveLateWakeUps();

// The window on its X connection, once it is made (nothing when it is not on X). From then on
// the loss of either ends the program no more (Xlib's default is an exit with status 1, without
// the captures and with a temporary file left): an error of a request on the window that another
// client has destroyed (BadWindow, BadDrawable), or a connection that broke (the server gone,
// xdotool windowkill), is noted instead, and WindowLost() tells it to the window's thread, which
// ends the run as a closed window does.
void WatchWindow(SDL_Window* window);
bool WindowLost();

}  // namespace dsa98
