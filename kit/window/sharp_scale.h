// The picture enlarged to a size that is not a whole multiple of it, keeping
// its pixels sharp and even: every pixel repeated by the next whole factor
// (nearest neighbour), and that picture shrunk to the place with a linear
// filter. Every game pixel then covers the same area on screen and only its
// edges may be one screen pixel soft. Plain pixel arithmetic, no SDL.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/window/letterbox.h"

namespace kit::detail {

// Where one target pixel along one axis takes its colour from: source pixel
// first, mixed with source pixel second by weight / 256 (0: first alone).
struct SharpTap {
  int first = 0;
  int second = 0;
  int weight = 0;
};

// The taps of every target pixel along an axis of targetSize pixels showing
// sourceSize source pixels. Whole multiples give weight 0 everywhere.
std::vector<SharpTap> SharpTaps(int sourceSize, int targetSize);

// The whole source into place in the target, as above. A place that is not
// wholly inside the target is left undrawn. The taps are kept between calls
// while the sizes stay the same.
void ScaleSharp(const ConstPixelRows& source, const PixelRows& target, const PictureRect& place);

// a and b (0xAARRGGBB) mixed, b by weight / 256, each channel rounded down.
inline uint32_t MixPixels(uint32_t a, uint32_t b, int weight) {
  const uint32_t wb = static_cast<uint32_t>(weight);
  const uint32_t wa = 256u - wb;
  const uint32_t redBlue = (((a & 0x00FF00FFu) * wa + (b & 0x00FF00FFu) * wb) >> 8) & 0x00FF00FFu;
  const uint32_t alphaGreen =
      (((a >> 8) & 0x00FF00FFu) * wa + ((b >> 8) & 0x00FF00FFu) * wb) & 0xFF00FF00u;
  return redBlue | alphaGreen;
}

}  // namespace kit::detail
