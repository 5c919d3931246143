// Star layers are full-screen images with a few dozen opaque dots; blending all
// 307,200 pixels of each, twelve times a frame, costs far more than the dots.
// Such images are drawn by their opaque pixels alone, with the arithmetic that
// SDL's blitter applies to an opaque pixel, so the frame comes out the same.
#include "kit/draw2d/draw2d_internal.h"

namespace {

// Above this share of opaque pixels the ordinary blit is as quick.
constexpr int DenseShare = 16;

bool sparseDrawing = true;

void Analyse(kit::detail::Image& image) {
  using kit::detail::Sparseness;
  image.sparseness = Sparseness::Dense;
  image.sparsePixels.clear();
  SDL_Surface* pixels = kit::detail::ReadTexturePixels(image.texture, image.width, image.height);
  if (pixels == nullptr) return;
  const size_t limit = static_cast<size_t>(image.width) * image.height / DenseShare;
  bool sparse = true;
  for (int y = 0; y < pixels->h && sparse; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) +
                                                      y * pixels->pitch);
    for (int x = 0; x < pixels->w; ++x) {
      const Uint32 alpha = row[x] >> 24u;
      if (alpha == 0) continue;
      // Partly transparent pixels blend; only opaque ones are simple copies.
      if (alpha != 255 || image.sparsePixels.size() >= limit) {
        sparse = false;
        break;
      }
      image.sparsePixels.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(y), row[x]});
    }
  }
  SDL_FreeSurface(pixels);
  if (sparse) {
    image.sparseness = Sparseness::Sparse;
  } else {
    image.sparsePixels.clear();
  }
}

Uint32 Modulate(Uint32 channel, int bright) { return channel * static_cast<Uint32>(bright) / 255u; }

}  // namespace

namespace kit::detail {

void UseSparseDrawing(bool use) { sparseDrawing = use; }

bool DrawSparseImage(Image& image, int x, int y, bool useTransparency) {
  if (!sparseDrawing || !useTransparency || !image.hasAlpha) return false;
  if (CurrentDrawScreen() != DX_SCREEN_BACK) return false;
  const DrawState& state = CurrentDrawState();
  if (state.blendMode != DX_BLENDMODE_NOBLEND) return false;
  ForgetCopiesIfChanged(image);
  if (image.sparseness == Sparseness::Unknown) Analyse(image);
  if (image.sparseness != Sparseness::Sparse) return false;

  SDL_Surface* back = BackBuffer();
  SDL_RenderFlush(RendererForSetup());
  auto* pixels = static_cast<Uint8*>(back->pixels);
  const bool modulate =
      state.brightRed != 255 || state.brightGreen != 255 || state.brightBlue != 255;
  for (const SparsePixel& pixel : image.sparsePixels) {
    const int px = x + pixel.x;
    const int py = y + pixel.y;
    if (px < 0 || py < 0 || px >= back->w || py >= back->h) continue;
    Uint32 argb = pixel.argb;
    if (modulate) {
      argb = 0xFF000000u | (Modulate((argb >> 16u) & 0xFFu, state.brightRed) << 16u) |
             (Modulate((argb >> 8u) & 0xFFu, state.brightGreen) << 8u) |
             Modulate(argb & 0xFFu, state.brightBlue);
    }
    reinterpret_cast<Uint32*>(pixels + py * back->pitch)[px] = argb;
    MarkBackBufferRowDrawn(py, px, px + 1);
  }
  return true;
}

}  // namespace kit::detail
