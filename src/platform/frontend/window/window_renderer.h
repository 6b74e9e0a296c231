// Which of SDL's renderers draws the window.
//
// The window draws one picture of 640 pixels by a few hundred rows and scales it: the graphics
// card's OpenGL does that for nothing, but where OpenGL is a software rasteriser in the program
// (llvmpipe, softpipe, swrast: a virtual X server, a remote display, a machine without a card's
// driver) it costs more than SDL's own software renderer: a core's worth of threads, some 60 MB
// more memory and about twice the time from a key to the screen. So the window takes SDL's software
// renderer there, and SDL's first choice everywhere else. SDL_RENDER_DRIVER in the environment
// still chooses for the user.
#pragma once

struct SDL_Window;
struct SDL_Renderer;

namespace dsa98 {

// The renderer for the window, or null (SDL_GetError says why). The window is still hidden: an
// OpenGL renderer may have to make it anew.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window);

// Whether a name of OpenGL's renderer (GL_RENDERER) is that of a software rasteriser.
bool IsSoftwareRasteriser(const char* glRenderer);

}  // namespace dsa98
