/*
 * Paints each star layer once into an image of its own, using the kit's random generator, and
 * afterwards only shifts and redraws those images. layersMade carries the progress between calls,
 * so the layers can be made in one go or between frames with the same result.
 */
#include "backdrop/starfield.h"

#include "kit/kit.h"

namespace {

constexpr double starSpeed[StarLayerCount] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
constexpr int StarsPerLayer = 50;

void DrawStars() {
  for (int star = 0; star < StarsPerLayer; ++star) {
    // One draw per statement fixes the order blue, green, red, y, x. As arguments of one call
    // their order would be unspecified, and a seed would no longer fix the sky.
    const int blue = GetRand(255);
    const int green = GetRand(255);
    const int red = GetRand(255);
    const unsigned int colour = GetColor(red, green, blue);
    const int y = GetRand(ScreenHeight);
    const int x = GetRand(ScreenWidth);
    DrawPixel(x, y, colour);
  }
}

}  // namespace

bool MakeNextStarLayer(StarLayers& stars) {
  const int layer = stars.layersMade;
  if (layer < 0 || layer >= StarLayerCount) return false;
  stars.offsets[layer] = 0.0;
  stars.images[layer] = MakeScreen(ScreenWidth, ScreenHeight, TRUE);
  SetDrawScreen(stars.images[layer]);
  DrawStars();
  SetDrawScreen(DX_SCREEN_BACK);
  stars.layersMade = layer + 1;
  return true;
}

void InitStarfield(StarLayers& stars) {
  stars.layersMade = 0;
  while (MakeNextStarLayer(stars)) {
  }
}

void StepStarfield(StarLayers& stars) {
  for (int layer = 0; layer < StarLayerCount; ++layer) {
    stars.offsets[layer] += starSpeed[layer];
    // One subtraction is enough because every speed is below the height: at speed 6, 474 + 6 = 480
    // becomes 0.
    if (stars.offsets[layer] >= ScreenHeight) stars.offsets[layer] -= ScreenHeight;
    // Two copies stacked, so the layer wraps without a seam.
    const int y = static_cast<int>(stars.offsets[layer]);
    DrawGraph(0, y - ScreenHeight, stars.images[layer], TRUE);
    DrawGraph(0, y, stars.images[layer], TRUE);
  }
}
