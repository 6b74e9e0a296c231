// What the window needs of X11 itself, past SDL.
#pragma once

namespace dsa98 {

// For a window on an X display, before SDL's video is set up: an X error that SDL's own wake-up
// causes once the window is gone is let pass instead of ending the program.
void ForgiveLateWakeUps();

}  // namespace dsa98
