// Drawing targets and 2-D drawing: images, pixels and boxes.
#include <cmath>
#include <numbers>

#include "kit/draw2d/draw2d_internal.h"

namespace {

// ARGB8888, as the back buffer holds its pixels.
constexpr Uint32 OpaqueBlack = 0xFF000000u;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, so rounding does not change
// direction at the screen's left or top edge.
int RoundToPixel(double value) { return static_cast<int>(std::floor(value + 0.5)); }

// The pixels a place can cover when turned about its centre: the circle
// through its corners, and a pixel more for SDL's rounding.
SDL_Rect TurnedBounds(const SDL_Rect& place, double degrees) {
  if (degrees == 0.0) return place;
  // Half the diagonal reaches every corner at any angle. A 30 x 40 place at (0, 0) has radius 25
  // about (15, 20), so the bounds run from (-11, -6) to (41, 46).
  const double radius = std::hypot(place.w, place.h) / 2.0;
  const double centreX = place.x + place.w / 2.0;
  const double centreY = place.y + place.h / 2.0;
  const int left = static_cast<int>(std::floor(centreX - radius)) - 1;
  const int top = static_cast<int>(std::floor(centreY - radius)) - 1;
  const int right = static_cast<int>(std::ceil(centreX + radius)) + 1;
  const int bottom = static_cast<int>(std::ceil(centreY + radius)) + 1;
  return SDL_Rect{left, top, right - left, bottom - top};
}

// Off for a run played only for its outcome: the calls still give their results.
bool pixelsDrawn = true;

// Tries the kit's own blitter first and falls back to SDL's renderer when that declines. Returns
// -1 for a bad handle, before start-up or when no texture can be had, and 0 for an empty place,
// which draws nothing.
int DrawImage(int handle, const SDL_Rect& place, double angleRadians, SDL_RendererFlip flip,
              int transFlag) {
  kit::detail::Image* image = kit::detail::FindImage(handle);
  if (image == nullptr || kit::detail::RendererForSetup() == nullptr) return -1;
  // Drawing a screen into itself has no meaning.
  if (handle == kit::detail::CurrentDrawScreen()) return -1;
  // The handle and target checks stand above this, so a run without pixels still gets -1 for them.
  if (!pixelsDrawn) return 0;
  if (place.w > 0 && place.h > 0 &&
      kit::detail::BlitSprite(*image, place, angleRadians, flip, transFlag != FALSE)) {
    return 0;
  }
  SDL_Texture* texture = kit::detail::TextureToDraw(*image, transFlag != FALSE);
  if (texture == nullptr) return -1;
  if (place.w <= 0 || place.h <= 0) return 0;
  kit::detail::ApplyDrawState(texture, transFlag != FALSE || !image->hasAlpha);
  // An image without alpha is copied plainly under NOBLEND, whatever transFlag says; the other
  // modes keep the blend just set.
  if (!image->hasAlpha && kit::detail::CurrentDrawState().blendMode == DX_BLENDMODE_NOBLEND) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  }
  const double degrees = angleRadians * 180.0 / std::numbers::pi;
  // Marks the area as drawn on, so that the next clear of the back buffer replaces these pixels.
  // Too small an area would leave traces of the image behind.
  SDL_Renderer* renderer = kit::detail::RendererWithin(TurnedBounds(place, degrees));
  if (degrees == 0.0 && flip == SDL_FLIP_NONE) {
    SDL_RenderCopy(renderer, texture, nullptr, &place);
  } else {
    SDL_RenderCopyEx(renderer, texture, nullptr, &place, degrees, nullptr, flip);
  }
  return 0;
}

}  // namespace

namespace kit::detail {

// The renderer's target and the recorded draw screen must change together, since the record
// decides whether drawing is marked on the back buffer and how a clear is done. A handle that is
// no screen leaves both as they were.
int SelectDrawScreen(int screen) {
  SDL_Renderer* renderer = RendererForSetup();
  if (renderer == nullptr) return -1;
  if (screen == DX_SCREEN_BACK) {
    // A null target sends drawing back to the surface the renderer was made for.
    SDL_SetRenderTarget(renderer, nullptr);
    SetCurrentDrawScreen(screen);
    return 0;
  }
  const Image* image = FindImage(screen);
  if (image == nullptr || !image->isScreen) return -1;
  SDL_SetRenderTarget(renderer, image->texture);
  SetCurrentDrawScreen(screen);
  return 0;
}

}  // namespace kit::detail

namespace kit {
void SetDrawPixels(bool on) { pixelsDrawn = on; }
}  // namespace kit

int ClearDrawScreen() {
  if (!pixelsDrawn) return kit::detail::RendererForSetup() == nullptr ? -1 : 0;
  if (kit::detail::CurrentDrawScreen() == DX_SCREEN_BACK) {
    // Not through the renderer: every pixel is replaced, so the back buffer
    // need not first be brought up to date with the presented frame.
    return kit::detail::FillBackBuffer(OpaqueBlack) ? 0 : -1;
  }
  SDL_Renderer* renderer = kit::detail::Renderer();
  if (renderer == nullptr) return -1;
  const kit::detail::Image* target = kit::detail::FindImage(kit::detail::CurrentDrawScreen());
  const bool transparent = target != nullptr && target->hasAlpha;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  // A screen with alpha is cleared to full transparency, so that it can later be drawn over
  // something else; others become opaque black.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, transparent ? 0 : 255);
  SDL_RenderClear(renderer);
  return 0;
}

int DrawGraph(int x, int y, int handle, int transFlag) {
  kit::detail::Image* image = kit::detail::FindImage(handle);
  if (image == nullptr) return -1;
  // The sparse path is tried before the general one and returns false when it cannot draw this
  // image under the current state.
  if (pixelsDrawn && kit::detail::DrawSparseImage(*image, x, y, transFlag != FALSE)) return 0;
  return DrawImage(handle, SDL_Rect{x, y, image->width, image->height}, 0.0, SDL_FLIP_NONE,
                   transFlag);
}

int DrawRotaGraph(int x, int y, double scale, double angle, int handle, int transFlag,
                  int turnFlag) {
  const kit::detail::Image* image = kit::detail::FindImage(handle);
  if (image == nullptr) return -1;
  const double halfWidth = image->width * scale / 2.0;
  const double halfHeight = image->height * scale / 2.0;
  // Both edges are rounded and the size is their difference, so images that share an edge meet
  // without a gap. Width 5 at scale 0.5 about x = 10 spans 8.75 to 11.25, which becomes left 9 and
  // width 2.
  const int left = RoundToPixel(x - halfWidth);
  const int top = RoundToPixel(y - halfHeight);
  const SDL_Rect place{left, top, RoundToPixel(x + halfWidth) - left,
                       RoundToPixel(y + halfHeight) - top};
  return DrawImage(handle, place, angle, turnFlag != FALSE ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE,
                   transFlag);
}

int DrawExtendGraph(int x1, int y1, int x2, int y2, int handle, int transFlag) {
  if (kit::detail::FindImage(handle) == nullptr) return -1;
  // Corners given the wrong way round mirror the image.
  int flip = SDL_FLIP_NONE;
  // From x1 = 100 to x2 = 40 the image covers columns 40 to 99, mirrored left to right. Swapping
  // keeps the width positive, as DrawImage draws nothing for a negative one.
  if (x2 < x1) {
    std::swap(x1, x2);
    flip |= SDL_FLIP_HORIZONTAL;
  }
  if (y2 < y1) {
    std::swap(y1, y2);
    flip |= SDL_FLIP_VERTICAL;
  }
  return DrawImage(handle, SDL_Rect{x1, y1, x2 - x1, y2 - y1}, 0.0,
                   static_cast<SDL_RendererFlip>(flip), transFlag);
}

int DrawPixel(int x, int y, unsigned int colour) {
  SDL_Renderer* renderer = kit::detail::RendererWithin(SDL_Rect{x, y, 1, 1});
  if (renderer == nullptr) return -1;
  const kit::detail::PrimitiveColour draw = kit::detail::ColourToDraw(colour);
  SDL_SetRenderDrawBlendMode(renderer, draw.blend);
  SDL_SetRenderDrawColor(renderer, draw.r, draw.g, draw.b, draw.a);
  SDL_RenderDrawPoint(renderer, x, y);
  return 0;
}

// The right and bottom edges are exclusive: x from 10 to 20 covers columns 10 to 19, for the
// outline as well as the filled box. Corners may come in either order.
int DrawBox(int x1, int y1, int x2, int y2, unsigned int colour, int fillFlag) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  SDL_Renderer* renderer = kit::detail::RendererWithin(SDL_Rect{x1, y1, x2 - x1, y2 - y1});
  if (renderer == nullptr) return -1;
  // Tested after the renderer, so an empty box still returns -1 before start-up.
  if (x2 == x1 || y2 == y1) return 0;
  const kit::detail::PrimitiveColour draw = kit::detail::ColourToDraw(colour);
  SDL_SetRenderDrawBlendMode(renderer, draw.blend);
  SDL_SetRenderDrawColor(renderer, draw.r, draw.g, draw.b, draw.a);
  const SDL_Rect box{x1, y1, x2 - x1, y2 - y1};
  if (fillFlag != FALSE) {
    SDL_RenderFillRect(renderer, &box);
  } else {
    SDL_RenderDrawRect(renderer, &box);
  }
  return 0;
}
