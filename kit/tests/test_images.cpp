/*
 * Builds pictures in memory from a colour function and saves them as PNG files, and turns packed
 * pixels into separate channels that tests can compare. Solid pictures go through the same writer,
 * and back buffer reads through the same unpacking, which drops alpha.
 */
#include "kit/tests/test_images.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <ostream>

#include "kit/kit_control.h"

namespace kit_test {

bool WritePng(const std::string& path, int width, int height,
              const std::function<uint32_t(int x, int y)>& pixelAt) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return false;
  for (int y = 0; y < height; ++y) {
    // The pitch counts bytes and may exceed width * 4, so the offset is added before the cast to
    // 32-bit pixels.
    auto* row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) row[x] = pixelAt(x, y);
  }
  const bool written = IMG_SavePNG(surface, path.c_str()) == 0;
  // Freed whether or not the save succeeded.
  SDL_FreeSurface(surface);
  return written;
}

bool WriteSolidPng(const std::string& path, int width, int height, uint32_t argb) {
  return WritePng(path, width, height, [argb](int, int) { return argb; });
}

Rgb RgbOf(uint32_t argb) {
  return Rgb{static_cast<int>((argb >> 16u) & 0xFFu), static_cast<int>((argb >> 8u) & 0xFFu),
             static_cast<int>(argb & 0xFFu)};
}

Rgb BackBufferRgb(int x, int y) { return RgbOf(kit::ReadBackBufferPixel(x, y)); }

bool Near(const Rgb& actual, const Rgb& expected, int tolerance) {
  return std::abs(actual.r - expected.r) <= tolerance &&
         std::abs(actual.g - expected.g) <= tolerance &&
         std::abs(actual.b - expected.b) <= tolerance;
}

// GoogleTest finds this through the argument's namespace and prints it in failures.
void PrintTo(const Rgb& rgb, std::ostream* out) {
  *out << "(" << rgb.r << ", " << rgb.g << ", " << rgb.b << ")";
}

}  // namespace kit_test
