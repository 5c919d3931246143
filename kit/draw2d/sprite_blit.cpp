// Images drawn into the back buffer by the kit's own loop: placed, scaled,
// turned and mirrored in one pass over the pixels they cover.
//
// SDL's software renderer makes a scaled copy and then a turned copy of the
// image for every turned drawing, each a new surface, before it blends; with
// a few hundred sprites a frame that is most of the frame. Here each covered
// pixel of the back buffer takes the image's pixel under its centre (nearest
// sample at the pixel centre) and blends it with the arithmetic of SDL's
// blitters, so an unturned image lands exactly where and as SDL put it.
#include <cmath>

#include "kit/core.h"
#include "kit/kit_control.h"

namespace {

bool ownBlitter = true;

enum class Blend { Copy, Over, Add };

// What happens to each image pixel before it meets the back buffer, in SDL's
// order: the inverted or opaque copy, colour and alpha modulation, then the blend.
struct PixelRule {
  Blend blend = Blend::Over;
  bool invert = false;
  bool opaque = false;
  bool modulateColour = false;
  bool modulateAlpha = false;
  // Plain alpha blending with SDL's rounding for it (see Put).
  bool shiftRounding = false;
  uint32_t red = 255;
  uint32_t green = 255;
  uint32_t blue = 255;
  uint32_t alpha = 255;
};

PixelRule RuleFor(const kit::detail::DrawState& state, bool useTransparency) {
  PixelRule rule;
  switch (state.blendMode) {
    case DX_BLENDMODE_ALPHA:
    case DX_BLENDMODE_INVSRC:
      rule.alpha = static_cast<uint32_t>(state.blendParam);
      rule.invert = state.blendMode == DX_BLENDMODE_INVSRC;
      break;
    case DX_BLENDMODE_ADD:
      rule.blend = Blend::Add;
      rule.alpha = static_cast<uint32_t>(state.blendParam);
      break;
    default:
      rule.blend = useTransparency ? Blend::Over : Blend::Copy;
      break;
  }
  // Without the transparency flag a blended image is drawn as if it had no alpha.
  rule.opaque = !useTransparency && state.blendMode != DX_BLENDMODE_NOBLEND && !rule.invert;
  rule.red = static_cast<uint32_t>(state.brightRed);
  rule.green = static_cast<uint32_t>(state.brightGreen);
  rule.blue = static_cast<uint32_t>(state.brightBlue);
  rule.modulateColour = rule.red != 255 || rule.green != 255 || rule.blue != 255;
  rule.modulateAlpha = rule.alpha != 255;
  return rule;
}

inline void Put(uint32_t& target, uint32_t source, const PixelRule& rule) {
  uint32_t sa = source >> 24u;
  uint32_t sr = (source >> 16u) & 0xFFu;
  uint32_t sg = (source >> 8u) & 0xFFu;
  uint32_t sb = source & 0xFFu;
  if (rule.invert) {
    sr = 255 - sr;
    sg = 255 - sg;
    sb = 255 - sb;
  }
  if (rule.opaque) sa = 255;
  if (rule.modulateColour) {
    sr = sr * rule.red / 255;
    sg = sg * rule.green / 255;
    sb = sb * rule.blue / 255;
  }
  if (rule.modulateAlpha) sa = sa * rule.alpha / 255;
  if (rule.blend == Blend::Copy) {
    target = (sa << 24u) | (sr << 16u) | (sg << 8u) | sb;
    return;
  }
  if (sa == 0 && rule.blend == Blend::Over) return;
  if (rule.shiftRounding) {
    // SDL's blitter for plain alpha blending rounds its own way: each part by
    // a shift of 8, and the alpha channel as if the image's were opaque. It
    // serves unscaled blits without modulation; scaled ones go through its
    // general blitter, which divides by 255 like the rest of this function.
    if (sa == 255) {
      target = (source & 0x00FFFFFFu) | 0xFF000000u;
      if (rule.invert) target ^= 0x00FFFFFFu;
      return;
    }
    const uint32_t keep = 255 - sa;
    const auto part = [&](unsigned shift) {
      const uint32_t s = (source >> shift) & 0xFFu;
      const uint32_t d = (target >> shift) & 0xFFu;
      return ((rule.invert ? 255 - s : s) * sa >> 8u) + (d * keep >> 8u);
    };
    target = (((255 * sa >> 8u) + ((target >> 24u) * keep >> 8u)) << 24u) | (part(16) << 16u) |
             (part(8) << 8u) | part(0);
    return;
  }
  if (sa < 255) {
    sr = sr * sa / 255;
    sg = sg * sa / 255;
    sb = sb * sa / 255;
  }
  uint32_t da = target >> 24u;
  uint32_t dr = (target >> 16u) & 0xFFu;
  uint32_t dg = (target >> 8u) & 0xFFu;
  uint32_t db = target & 0xFFu;
  if (rule.blend == Blend::Add) {
    dr = std::min(sr + dr, 255u);
    dg = std::min(sg + dg, 255u);
    db = std::min(sb + db, 255u);
  } else {
    const uint32_t keep = 255 - sa;
    dr = sr + keep * dr / 255;
    dg = sg + keep * dg / 255;
    db = sb + keep * db / 255;
    da = sa + keep * da / 255;
  }
  target = (da << 24u) | (dr << 16u) | (dg << 8u) | db;
}

struct Target {
  uint32_t* pixels;
  int pitch;  // in pixels
  int width;
  int height;
};

uint32_t* RowOf(const Target& target, int y) { return target.pixels + y * target.pitch; }

// Unturned: each column and row of the place takes the image column and row
// under its centre, (2k + 1) * size / (2 * placeSize) exactly.
void BlitStraight(const kit::detail::Image& image, const SDL_Rect& place, bool mirrorX,
                  bool mirrorY, const PixelRule& rule, const Target& target) {
  const int left = std::max(place.x, 0);
  const int right = std::min(place.x + place.w, target.width);
  const int top = std::max(place.y, 0);
  const int bottom = std::min(place.y + place.h, target.height);
  if (left >= right || top >= bottom) return;
  const int64_t width = image.width;
  const int64_t height = image.height;
  int columns[ScreenWidth];
  if (right - left > ScreenWidth) return;
  for (int x = left; x < right; ++x) {
    const int64_t k = x - place.x;
    int column = static_cast<int>((2 * k + 1) * width / (2 * int64_t{place.w}));
    columns[x - left] = mirrorX ? image.width - 1 - column : column;
  }
  const int count = right - left;
  for (int y = top; y < bottom; ++y) {
    const int64_t k = y - place.y;
    int row = static_cast<int>((2 * k + 1) * height / (2 * int64_t{place.h}));
    if (mirrorY) row = image.height - 1 - row;
    const uint32_t* source = image.pixels.data() + static_cast<size_t>(row) * image.width;
    uint32_t* out = RowOf(target, y) + left;
    for (int i = 0; i < count; ++i) Put(out[i], source[columns[i]], rule);
  }
}

// Turned by angle (clockwise on screen) about the centre of the place.
void BlitTurned(const kit::detail::Image& image, const SDL_Rect& place, double angle, bool mirrorX,
                bool mirrorY, const PixelRule& rule, const Target& target) {
  const double cx = place.x + place.w / 2.0;
  const double cy = place.y + place.h / 2.0;
  const double cosine = std::cos(angle);
  const double sine = std::sin(angle);
  // The image coordinates of a back-buffer point p: turned back by the angle
  // about the centre, then scaled from the place to the image.
  const double ux = cosine * image.width / place.w;
  const double uy = sine * image.width / place.w;
  const double vx = -sine * image.height / place.h;
  const double vy = cosine * image.height / place.h;
  // The turned place's bounding box.
  const double halfW = place.w / 2.0;
  const double halfH = place.h / 2.0;
  const double reachX = std::abs(cosine) * halfW + std::abs(sine) * halfH;
  const double reachY = std::abs(sine) * halfW + std::abs(cosine) * halfH;
  const int left = std::max(static_cast<int>(std::floor(cx - reachX)), 0);
  const int right = std::min(static_cast<int>(std::ceil(cx + reachX)), target.width);
  const int top = std::max(static_cast<int>(std::floor(cy - reachY)), 0);
  const int bottom = std::min(static_cast<int>(std::ceil(cy + reachY)), target.height);
  const double width = image.width;
  const double height = image.height;
  for (int y = top; y < bottom; ++y) {
    const double dy = y + 0.5 - cy;
    const double dx0 = left + 0.5 - cx;
    double u = width / 2 + ux * dx0 + uy * dy;
    double v = height / 2 + vx * dx0 + vy * dy;
    uint32_t* out = RowOf(target, y);
    for (int x = left; x < right; ++x, u += ux, v += vx) {
      if (!(u >= 0.0 && u < width && v >= 0.0 && v < height)) continue;
      int column = static_cast<int>(u);
      int row = static_cast<int>(v);
      if (mirrorX) column = image.width - 1 - column;
      if (mirrorY) row = image.height - 1 - row;
      Put(out[x], image.pixels[static_cast<size_t>(row) * image.width + column], rule);
    }
  }
}

}  // namespace

namespace kit {

void UseSdlBlitter(bool use) { ownBlitter = !use; }

}  // namespace kit

namespace kit::detail {

bool BlitSprite(Image& image, const SDL_Rect& place, double angle, SDL_RendererFlip flip,
                bool useTransparency) {
  if (!ownBlitter || image.pixels.empty() || CurrentDrawScreen() != DX_SCREEN_BACK) return false;
  SDL_Surface* back = BackBuffer();
  if (back == nullptr) return false;
  SDL_RenderFlush(Renderer());
  const Target target{static_cast<uint32_t*>(back->pixels), back->pitch / 4, back->w, back->h};
  PixelRule rule = RuleFor(CurrentDrawState(), useTransparency || !image.hasAlpha);
  const bool mirrorX = (flip & SDL_FLIP_HORIZONTAL) != 0;
  const bool mirrorY = (flip & SDL_FLIP_VERTICAL) != 0;
  // SDL scales unturned, unmirrored images while it blends; everything else
  // it first copies at its final size and then blends unscaled.
  const bool blendedWhileScaled = angle == 0.0 && !mirrorX && !mirrorY &&
                                  (place.w != image.width || place.h != image.height);
  rule.shiftRounding = rule.blend == Blend::Over && !rule.modulateColour && !rule.modulateAlpha &&
                       !blendedWhileScaled;
  if (angle == 0.0) {
    BlitStraight(image, place, mirrorX, mirrorY, rule, target);
  } else {
    BlitTurned(image, place, angle, mirrorX, mirrorY, rule, target);
  }
  return true;
}

}  // namespace kit::detail
