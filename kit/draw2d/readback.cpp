// Reading back what was drawn, for tests and tools.
#include <SDL2/SDL_image.h>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/kit_control.h"

namespace kit {

// Reads the back buffer's surface directly, as one ARGB pixel or a whole PNG, flushing SDL's
// queued drawing first so that the surface holds it. Without a buffer, or off its edges, the pixel
// is 0.
uint32_t ReadBackBufferPixel(int x, int y) {
  SDL_Surface* back = detail::BackBuffer();
  if (back == nullptr || x < 0 || y < 0 || x >= back->w || y >= back->h) return 0;
  SDL_RenderFlush(detail::RendererForSetup());
  const auto* row = static_cast<const Uint8*>(back->pixels) + y * back->pitch;
  return reinterpret_cast<const Uint32*>(row)[x];
}

bool SaveBackBufferPng(const char* path) {
  SDL_Surface* back = detail::BackBuffer();
  if (back == nullptr || path == nullptr) return false;
  SDL_RenderFlush(detail::RendererForSetup());
  return IMG_SavePNG(back, path) == 0;
}

}  // namespace kit
