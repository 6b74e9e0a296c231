#include "platform/frontend/window/window_renderer.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/frontend/window/window_x11.h"

namespace dsa98 {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, without taking in OpenGL's headers

// SDL's software renderer draws into the window's surface; SDL would make that surface a texture
// of an OpenGL renderer of its own unless told not to, which is what this renderer is to avoid.
SDL_Renderer* SoftwareRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The GL_RENDERER of an OpenGL renderer (its context is the current one once it is made), or "".
const char* GlRendererOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return "";
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

bool DriverShowsNothing() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

bool IsSoftwareRasteriser(const char* glRenderer) {
  if (!glRenderer) return false;
  const std::string_view name = glRenderer;
  for (std::string_view rasteriser : {"llvmpipe", "softpipe", "swrast"})
    if (name.find(rasteriser) != std::string_view::npos) return true;
  return false;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window) {
  if (const char* asked = std::getenv("SDL_RENDER_DRIVER"); asked && *asked) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0)) return renderer;
    return SoftwareRenderer(window);
  }
  // No card to draw with: OpenGL would be a software rasteriser; it is not even loaded.
  if (DriverShowsNothing() || !OffersDirectRendering(window)) return SoftwareRenderer(window);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer && IsSoftwareRasteriser(GlRendererOf(renderer))) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  return renderer ? renderer : SoftwareRenderer(window);
}

}  // namespace dsa98
