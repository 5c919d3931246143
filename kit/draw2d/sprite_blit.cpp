// Images drawn into the back buffer by the kit's own loop: placed, scaled,
// turned and mirrored in one pass over the pixels they cover.
//
// SDL's software renderer makes a scaled copy and then a turned copy of the
// image for every turned drawing, each a new surface, before it blends; with
// a few hundred sprites a frame that is most of the frame. Here each covered
// pixel of the back buffer takes the image's pixel under its centre (nearest
// sample at the pixel centre) and blends it with the arithmetic of SDL's
// blitters, so an unturned image lands exactly where and as SDL put it.
#include <algorithm>
#include <cmath>

#include "kit/draw2d/draw2d_internal.h"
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

// An image pixel made ready for the blend, in SDL's order: the inverted or
// opaque copy, colour and alpha modulation, and the colour multiplied by the
// alpha for the blends that add it (plain alpha blending keeps it apart).
uint32_t Prepare(uint32_t source, const PixelRule& rule) {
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
  if (rule.blend != Blend::Copy && !rule.shiftRounding && sa < 255) {
    sr = sr * sa / 255;
    sg = sg * sa / 255;
    sb = sb * sa / 255;
  }
  // Adding leaves the back buffer's alpha as it is.
  if (rule.blend == Blend::Add) sa = 0;
  return (sa << 24u) | (sr << 16u) | (sg << 8u) | sb;
}

// A prepared pixel onto a back-buffer pixel; the blend and its rounding are
// fixed for a whole drawing, so each of their few pairs gets its own loops.
template <Blend blend, bool shiftRounding>
inline void Put(uint32_t& target, uint32_t source) {
  if constexpr (blend == Blend::Copy) {
    target = source;
  } else if constexpr (blend == Blend::Add) {
    // Each byte added with saturation, all four at once (the prepared alpha
    // is 0), and without a branch: most of an additive sprite is black or
    // clear, mixed with its bright parts in no order a branch could guess.
    constexpr uint32_t High = 0x80808080u;
    const uint32_t differ = (target ^ source) & High;
    const uint32_t both = target & source & High;
    uint32_t sum = (target & ~High) + (source & ~High);
    const uint32_t carried = both | (differ & sum);
    sum ^= differ;
    target = sum | ((carried >> 7u) * 0xFFu);
  } else if constexpr (shiftRounding) {
    // SDL's blitter for plain alpha blending rounds its own way: each part by
    // a shift of 8, and the alpha channel as if the image's were opaque. It
    // serves unscaled blits without modulation; scaled ones go through its
    // general blitter, which divides by 255 like the branch below.
    const uint32_t sa = source >> 24u;
    if (sa == 0) return;
    if (sa == 255) {
      target = source;
      return;
    }
    const uint32_t keep = 255 - sa;
    const auto part = [&](unsigned shift) {
      return (((source >> shift) & 0xFFu) * sa >> 8u) + (((target >> shift) & 0xFFu) * keep >> 8u);
    };
    const uint32_t alpha = (255 * sa >> 8u) + ((target >> 24u) * keep >> 8u);
    target = (alpha << 24u) | (part(16) << 16u) | (part(8) << 8u) | part(0);
  } else {
    // A clear pixel (prepared to 0) leaves the target exactly as it was.
    const uint32_t sa = source >> 24u;
    const uint32_t keep = 255 - sa;
    const auto part = [&](unsigned shift) {
      return ((source >> shift) & 0xFFu) + keep * ((target >> shift) & 0xFFu) / 255;
    };
    target = (part(24) << 24u) | (part(16) << 16u) | (part(8) << 8u) | part(0);
  }
}

struct Target {
  uint32_t* pixels;
  int pitch;  // in pixels
  int width;
  int height;
};

uint32_t* RowOf(const Target& target, int y) { return target.pixels + y * target.pitch; }

// A loaded image's own pixels, ARGB8888, in its streaming texture.
struct Source {
  const uint32_t* pixels = nullptr;
  int pitch = 0;  // in pixels
};

// The image's pixels prepared for the rule, made again when the rule changes;
// most drawings of an image (every bullet of a frame) share one rule.
const uint32_t* PreparedPixels(kit::detail::Image& image, const Source& source,
                               const PixelRule& rule) {
  const bool premultiply = rule.blend != Blend::Copy && !rule.shiftRounding;
  const uint64_t key = (rule.invert ? 1u : 0u) | (rule.opaque ? 2u : 0u) | (premultiply ? 4u : 0u) |
                       (static_cast<uint64_t>(rule.blend) << 40u) | (uint64_t{rule.red} << 8u) |
                       (uint64_t{rule.green} << 16u) | (uint64_t{rule.blue} << 24u) |
                       (uint64_t{rule.alpha} << 32u);
  if (image.prepared.empty() || image.preparedFor != key) {
    image.prepared.resize(static_cast<size_t>(image.width) * image.height);
    uint32_t* out = image.prepared.data();
    for (int y = 0; y < image.height; ++y) {
      const uint32_t* row = source.pixels + static_cast<size_t>(y) * source.pitch;
      for (int x = 0; x < image.width; ++x) *out++ = Prepare(row[x], rule);
    }
    image.preparedFor = key;
  }
  return image.prepared.data();
}

// Whether the drawing leaves the back buffer as it was wherever the image is clear.
template <Blend blend>
bool SkipsClearPixels(const PixelRule& rule) {
  return blend != Blend::Copy && !rule.opaque;
}

// Finds, once, where a picture is not clear: the columns of each row, and the
// box around them all.
void FindVisiblePart(kit::detail::Image& image, const Source& source) {
  if (!image.visibleColumns.empty()) return;
  image.visibleColumns.resize(static_cast<size_t>(image.height));
  int boxLeft = image.width;
  int boxRight = 0;
  int boxTop = image.height;
  int boxBottom = 0;
  for (int y = 0; y < image.height; ++y) {
    const uint32_t* row = source.pixels + static_cast<size_t>(y) * source.pitch;
    int first = 0;
    while (first < image.width && row[first] < 0x01000000u) ++first;
    int end = image.width;
    while (end > first && row[end - 1] < 0x01000000u) --end;
    image.visibleColumns[static_cast<size_t>(y)] = {first, end};
    if (first < end) {
      boxLeft = std::min(boxLeft, first);
      boxRight = std::max(boxRight, end);
      boxTop = std::min(boxTop, y);
      boxBottom = y + 1;
    }
  }
  image.visibleBox =
      SDL_Rect{boxLeft, boxTop, std::max(boxRight - boxLeft, 0), std::max(boxBottom - boxTop, 0)};
}

// Unturned: each column and row of the place takes the image column and row
// under its centre, (2k + 1) * size / (2 * placeSize) exactly.
template <Blend blend, bool shiftRounding>
void BlitStraight(const kit::detail::Image& image, const uint32_t* pixels, const SDL_Rect& place,
                  bool mirrorX, bool mirrorY, const PixelRule& rule, const Target& target) {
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
  // The first place column whose centre lies at or past image column c
  // (counted from the image's left, or from its right when mirrored).
  const auto firstAtOrPast = [&](int64_t c) {
    const int64_t n = 2 * c * place.w - width;
    const int64_t d = 2 * width;
    const int64_t ceiling = n >= 0 ? (n + d - 1) / d : -((-n) / d);
    return place.x + static_cast<int>(ceiling);
  };
  const bool skipClear = SkipsClearPixels<blend>(rule);
  const bool unscaledColumns = place.w == image.width && !mirrorX;
  for (int y = top; y < bottom; ++y) {
    const int64_t k = y - place.y;
    int row = static_cast<int>((2 * k + 1) * height / (2 * int64_t{place.h}));
    if (mirrorY) row = image.height - 1 - row;
    int from = left;
    int to = right;
    if (skipClear) {
      // Only the columns that show the row's visible part.
      const auto [first, end] = image.visibleColumns[static_cast<size_t>(row)];
      if (first >= end) continue;
      from = std::max(from, firstAtOrPast(mirrorX ? image.width - end : first));
      to = std::min(to, firstAtOrPast(mirrorX ? image.width - first : end));
    }
    const uint32_t* source = pixels + static_cast<size_t>(row) * image.width;
    uint32_t* out = RowOf(target, y);
    if (unscaledColumns) {
      source -= place.x;
      for (int x = from; x < to; ++x) Put<blend, shiftRounding>(out[x], source[x]);
    } else {
      for (int x = from; x < to; ++x) Put<blend, shiftRounding>(out[x], source[columns[x - left]]);
    }
  }
}

// Narrows [from, to] to the steps i at which start + step * i lies in [0, size).
void NarrowToInside(double start, double step, double size, double& from, double& to) {
  if (step == 0.0) {
    if (!(start >= 0.0 && start < size)) to = from - 1.0;
    return;
  }
  const double atZero = -start / step;
  const double atSize = (size - start) / step;
  from = std::max(from, std::min(atZero, atSize));
  to = std::min(to, std::max(atZero, atSize));
}

// Turned by angle (clockwise on screen) about the centre of the place.
template <Blend blend, bool shiftRounding>
void BlitTurned(const kit::detail::Image& image, const uint32_t* pixels, const SDL_Rect& place,
                double angle, bool mirrorX, bool mirrorY, const PixelRule& rule,
                const Target& target) {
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
  // Where the image is clear the drawing may change nothing: only the box
  // around its visible pixels is looked at then.
  const SDL_Rect visible =
      SkipsClearPixels<blend>(rule) ? image.visibleBox : SDL_Rect{0, 0, image.width, image.height};
  constexpr double FixedOne = 65536.0;
  const int64_t uStep = std::llround(ux * FixedOne);
  const int64_t vStep = std::llround(vx * FixedOne);
  const uint64_t uLimit = static_cast<uint64_t>(image.width) << 16u;
  const uint64_t vLimit = static_cast<uint64_t>(image.height) << 16u;
  for (int y = top; y < bottom; ++y) {
    const double dy = y + 0.5 - cy;
    const double dx0 = left + 0.5 - cx;
    // The image point under the centre of pixel left + i is (u0 + ux i, v0 + vx i).
    const double u0 = width / 2 + ux * dx0 + uy * dy;
    const double v0 = height / 2 + vx * dx0 + vy * dy;
    double from = 0.0;
    double to = right - left;
    NarrowToInside(u0 - visible.x, ux, visible.w, from, to);
    NarrowToInside(v0 - visible.y, vx, visible.h, from, to);
    if (!(from <= to)) continue;
    // A pixel to spare on each side; the test below is the exact one.
    const int first = std::max(static_cast<int>(std::floor(from)) - 1, 0);
    const int last = std::min(static_cast<int>(std::ceil(to)) + 1, right - left);
    uint32_t* out = RowOf(target, y) + left;
    // Along the row in fixed point, 16 bits of fraction: over a sprite's
    // width the steps drift by far less than a thousandth of a pixel.
    int64_t u = std::llround((u0 + ux * first) * FixedOne);
    int64_t v = std::llround((v0 + vx * first) * FixedOne);
    for (int i = first; i < last; ++i, u += uStep, v += vStep) {
      // Negative values wrap to huge ones: one test for each side.
      if (static_cast<uint64_t>(u) >= uLimit || static_cast<uint64_t>(v) >= vLimit) continue;
      int column = static_cast<int>(u >> 16);
      int row = static_cast<int>(v >> 16);
      if (mirrorX) column = image.width - 1 - column;
      if (mirrorY) row = image.height - 1 - row;
      Put<blend, shiftRounding>(out[i], pixels[static_cast<size_t>(row) * image.width + column]);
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
  if (!ownBlitter || image.isScreen || CurrentDrawScreen() != DX_SCREEN_BACK) return false;
  SDL_Surface* back = BackBuffer();
  if (back == nullptr) return false;
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(image.texture, nullptr, &locked, &pitch) != 0) return false;
  const Source source{static_cast<const uint32_t*>(locked), pitch / 4};
  SDL_UnlockTexture(image.texture);
  FindVisiblePart(image, source);
  SDL_RenderFlush(Renderer());
  const Target target{static_cast<uint32_t*>(back->pixels), back->pitch / 4, back->w, back->h};
  PixelRule rule = RuleFor(CurrentDrawState(), useTransparency || !image.hasAlpha);
  const bool mirrorX = (flip & SDL_FLIP_HORIZONTAL) != 0;
  const bool mirrorY = (flip & SDL_FLIP_VERTICAL) != 0;
  // SDL scales unturned, unmirrored images while it blends; everything else
  // it first copies at its final size and then blends unscaled.
  const bool blendedWhileScaled =
      angle == 0.0 && !mirrorX && !mirrorY && (place.w != image.width || place.h != image.height);
  rule.shiftRounding = rule.blend == Blend::Over && !rule.modulateColour && !rule.modulateAlpha &&
                       !blendedWhileScaled;
  const uint32_t* pixels = PreparedPixels(image, source, rule);
  const auto draw = [&]<Blend blend, bool shiftRounding>() {
    if (angle == 0.0) {
      BlitStraight<blend, shiftRounding>(image, pixels, place, mirrorX, mirrorY, rule, target);
    } else {
      BlitTurned<blend, shiftRounding>(image, pixels, place, angle, mirrorX, mirrorY, rule, target);
    }
  };
  switch (rule.blend) {
    case Blend::Copy:
      draw.template operator()<Blend::Copy, false>();
      break;
    case Blend::Add:
      draw.template operator()<Blend::Add, false>();
      break;
    case Blend::Over:
      if (rule.shiftRounding) {
        draw.template operator()<Blend::Over, true>();
      } else {
        draw.template operator()<Blend::Over, false>();
      }
      break;
  }
  return true;
}

}  // namespace kit::detail
