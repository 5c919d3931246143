// Images drawn into the back buffer by the kit's own loop: placed, scaled,
// turned and mirrored in one pass over the pixels they cover.
//
// SDL's software renderer makes a scaled copy and then a turned copy of the
// image for every turned drawing, each a new surface, before it blends; with
// a few hundred sprites a frame that is most of the frame. Here each covered
// pixel of the back buffer takes the image's pixel under its centre (nearest
// sample at the pixel centre) and blends it with the arithmetic of SDL's
// blitters, so an unturned image lands exactly where and as SDL put it.
//
// Each row of a drawing is one span of the back buffer: the image pixels it
// shows are gathered first (in place when the image is drawn at its own
// width), then blended in one go, four pixels at a time with SSE2 where the
// processor has it. Turned drawings step through the image in fixed point and
// find, per row, exactly the pixels whose centres fall inside the image, so
// the loop over them tests nothing.
//
// Text goes the same way: each glyph is a few runs of opaque pixels, filled
// in the colour that SDL's blitter would have made of them.
#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/draw2d/draw2d_internal.h"
#include "kit/kit_control.h"
#include "numeric/portable_math.h"

namespace {

bool ownBlitter = true;
bool vectorBlending = true;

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

#if defined(__SSE2__)
// Four prepared pixels onto four back-buffer pixels, with the very arithmetic of Put.
template <Blend blend, bool shiftRounding>
inline __m128i Put4(__m128i target, __m128i source) {
  if constexpr (blend == Blend::Copy) {
    return source;
  } else if constexpr (blend == Blend::Add) {
    // The prepared alpha is 0: the back buffer's alpha stays.
    return _mm_adds_epu8(target, source);
  } else {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    // Each pixel's alpha in all four of its 16-bit lanes.
    const auto spreadAlpha = [](__m128i pixels) {
      return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, 0xFF), 0xFF);
    };
    const auto half = [&](__m128i sourceHalf, __m128i targetHalf) {
      const __m128i alpha = spreadAlpha(sourceHalf);
      const __m128i keep = _mm_sub_epi16(full, alpha);
      if constexpr (shiftRounding) {
        // (s * a >> 8) + (t * (255 - a) >> 8), the alpha part taken as 255.
        const __m128i opaqueSource =
            _mm_or_si128(sourceHalf, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(opaqueSource, alpha), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(targetHalf, keep), 8));
      } else {
        // s + t * (255 - a) / 255; x / 255 is (x + 1 + (x >> 8)) >> 8 for
        // every x up to 255 * 255.
        const __m128i product = _mm_mullo_epi16(targetHalf, keep);
        const __m128i quotient = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(product, _mm_set1_epi16(1)), _mm_srli_epi16(product, 8)),
            8);
        return _mm_add_epi16(sourceHalf, quotient);
      }
    };
    const __m128i low = half(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(target, zero));
    const __m128i high = half(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(target, zero));
    __m128i blended = _mm_packus_epi16(low, high);
    if constexpr (shiftRounding) {
      // A clear pixel leaves the target, an opaque one replaces it.
      const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
      const __m128i alphaBits = _mm_and_si128(source, alphaMask);
      const __m128i opaque = _mm_cmpeq_epi32(alphaBits, alphaMask);
      const __m128i clear = _mm_cmpeq_epi32(alphaBits, zero);
      blended = _mm_or_si128(_mm_and_si128(opaque, source), _mm_andnot_si128(opaque, blended));
      blended = _mm_or_si128(_mm_and_si128(clear, target), _mm_andnot_si128(clear, blended));
    }
    return blended;
  }
}
#endif

// A row of prepared pixels onto a row of the back buffer.
template <Blend blend, bool shiftRounding>
void PutRow(uint32_t* target, const uint32_t* source, int count) {
  int i = 0;
#if defined(__SSE2__)
  if (vectorBlending) {
    for (; i + 4 <= count; i += 4) {
      auto* out = reinterpret_cast<__m128i*>(target + i);
      const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
      _mm_storeu_si128(out, Put4<blend, shiftRounding>(_mm_loadu_si128(out), in));
    }
  }
#endif
  for (; i < count; ++i) Put<blend, shiftRounding>(target[i], source[i]);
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

// Prepared copies kept per image: a ship drawn in several tints, or flashing
// between two blends, would otherwise be prepared again for every drawing.
// A large picture drawn at a changing opacity (the logo fading in) keeps one.
constexpr size_t PreparedCopiesKept = 8;
constexpr size_t PreparedBytesKept = size_t{64} * 1024;

size_t CopiesKept(const kit::detail::Image& image) {
  const size_t bytes = static_cast<size_t>(image.width) * image.height * sizeof(uint32_t);
  return std::clamp<size_t>(PreparedBytesKept / std::max<size_t>(bytes, 1), 1, PreparedCopiesKept);
}

// The image's pixels prepared for the rule, made when the rule is new to the
// image; most drawings of an image (every bullet of a frame) share one rule.
const uint32_t* PreparedPixels(kit::detail::Image& image, const Source& source,
                               const PixelRule& rule) {
  const bool premultiply = rule.blend != Blend::Copy && !rule.shiftRounding;
  const uint64_t key = (rule.invert ? 1u : 0u) | (rule.opaque ? 2u : 0u) | (premultiply ? 4u : 0u) |
                       (static_cast<uint64_t>(rule.blend) << 40u) | (uint64_t{rule.red} << 8u) |
                       (uint64_t{rule.green} << 16u) | (uint64_t{rule.blue} << 24u) |
                       (uint64_t{rule.alpha} << 32u);
  auto& copies = image.prepared;
  const auto found = std::find_if(copies.begin(), copies.end(),
                                  [&](const auto& copy) { return copy.rule == key; });
  if (found != copies.end()) {
    // The latest first, so that the one used longest ago goes when a new one comes.
    std::rotate(copies.begin(), found, found + 1);
    return copies.front().pixels.data();
  }
  if (copies.size() < CopiesKept(image)) copies.emplace_back();
  std::rotate(copies.begin(), copies.end() - 1, copies.end());
  kit::detail::Image::PreparedCopy& copy = copies.front();
  copy.rule = key;
  copy.pixels.resize(static_cast<size_t>(image.width) * image.height);
  uint32_t* out = copy.pixels.data();
  for (int y = 0; y < image.height; ++y) {
    const uint32_t* row = source.pixels + static_cast<size_t>(y) * source.pitch;
    for (int x = 0; x < image.width; ++x) *out++ = Prepare(row[x], rule);
  }
  return copy.pixels.data();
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

// The image column (or row) under the centre of place column k, (2k + 1) *
// size / (2 * placeSize) rounded down, for k, k + 1, ... with one division
// in all.
class CentreSamples {
 public:
  CentreSamples(int64_t size, int64_t placeSize, int64_t k)
      : denominator_(2 * placeSize),
        stepQuotient_(2 * size / denominator_),
        stepRemainder_(2 * size % denominator_) {
    const int64_t numerator = (2 * k + 1) * size;
    quotient_ = numerator / denominator_;
    remainder_ = numerator % denominator_;
  }
  int Next() {
    const auto value = static_cast<int>(quotient_);
    quotient_ += stepQuotient_;
    remainder_ += stepRemainder_;
    if (remainder_ >= denominator_) {
      remainder_ -= denominator_;
      ++quotient_;
    }
    return value;
  }

 private:
  int64_t denominator_;
  int64_t stepQuotient_;
  int64_t stepRemainder_;
  int64_t quotient_ = 0;
  int64_t remainder_ = 0;
};

// The back buffer is larger than the processor's nearer caches, and a small
// sprite's rows each lie on a line of their own: asking for the lines a few
// rows ahead lets their loads overlap.
constexpr int PrefetchRows = 8;
inline void Prefetch(const uint32_t* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address, 1);
#endif
}

// Room for one row of gathered image pixels, and the column tables of a drawing.
uint32_t gathered[ScreenWidth];
int placeColumns[ScreenWidth];
std::vector<int> firstPlaceColumn;

// Unturned: each column and row of the place takes the image column and row
// under its centre, (2k + 1) * size / (2 * placeSize) exactly.
template <Blend blend, bool shiftRounding>
void BlitStraight(const kit::detail::Image& image, const uint32_t* pixels, const SDL_Rect& place,
                  bool mirrorX, bool mirrorY, const PixelRule& rule, const Target& target) {
  const int left = std::max(place.x, 0);
  const int right = std::min(place.x + place.w, target.width);
  const int top = std::max(place.y, 0);
  const int bottom = std::min(place.y + place.h, target.height);
  if (left >= right || top >= bottom || right - left > ScreenWidth) return;
  const bool skipClear = SkipsClearPixels<blend>(rule);
  // Drawn at its own width, unmirrored: each row is read straight from the image.
  const bool unscaledColumns = place.w == image.width && !mirrorX;
  if (!unscaledColumns) {
    // The image column of each place column, and, to cut rows to their
    // visible part, the first place column at or past each image column
    // (counted from the image's left, or from its right when mirrored).
    CentreSamples columns(image.width, place.w, left - place.x);
    firstPlaceColumn.resize(static_cast<size_t>(image.width) + 1);
    int next = 0;
    for (int x = left; x < right; ++x) {
      const int column = columns.Next();
      while (next <= column) firstPlaceColumn[static_cast<size_t>(next++)] = x;
      placeColumns[x - left] = mirrorX ? image.width - 1 - column : column;
    }
    while (next <= image.width) firstPlaceColumn[static_cast<size_t>(next++)] = right;
  }
  CentreSamples rows(image.height, place.h, top - place.y);
  for (int y = top; y < std::min(top + PrefetchRows, bottom); ++y)
    Prefetch(RowOf(target, y) + left);
  for (int y = top; y < bottom; ++y) {
    if (y + PrefetchRows < bottom) Prefetch(RowOf(target, y + PrefetchRows) + left);
    int row = rows.Next();
    if (mirrorY) row = image.height - 1 - row;
    int from = left;
    int to = right;
    if (skipClear) {
      // Only the columns that show the row's visible part.
      const auto [first, end] = image.visibleColumns[static_cast<size_t>(row)];
      if (first >= end) continue;
      if (unscaledColumns) {
        from = std::max(from, place.x + first);
        to = std::min(to, place.x + end);
      } else {
        from = firstPlaceColumn[static_cast<size_t>(mirrorX ? image.width - end : first)];
        to = firstPlaceColumn[static_cast<size_t>(mirrorX ? image.width - first : end)];
      }
      if (from >= to) continue;
    }
    const uint32_t* source = pixels + static_cast<size_t>(row) * image.width;
    uint32_t* out = RowOf(target, y);
    kit::detail::MarkBackBufferRowDrawn(y, from, to);
    if (unscaledColumns) {
      PutRow<blend, shiftRounding>(out + from, source + (from - place.x), to - from);
    } else {
      for (int x = from; x < to; ++x) gathered[x - from] = source[placeColumns[x - left]];
      PutRow<blend, shiftRounding>(out + from, gathered, to - from);
    }
  }
}

// Fixed point for turned drawings: 32 bits of fraction, so that over a
// row of the back buffer the steps drift by far less than a millionth of a pixel.
constexpr int FractionBits = 32;
constexpr double FixedOne = 4294967296.0;

int64_t FloorDivide(int64_t n, int64_t d) {  // d > 0
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// Narrows [from, to) to the steps i at which value + step * i lies in [low, high).
void NarrowToInside(int64_t value, int64_t step, int64_t low, int64_t high, int& from, int& to) {
  if (step == 0) {
    if (value < low || value >= high) to = from;
    return;
  }
  int64_t first = 0;
  int64_t end = 0;
  if (step > 0) {
    // value + step i >= low from i = ceil((low - value) / step) on, and
    // < high until i = ceil((high - value) / step).
    first = -FloorDivide(value - low, step);
    end = -FloorDivide(value - high, step);
  } else {
    first = FloorDivide(value - high, -step) + 1;
    end = FloorDivide(value - low, -step) + 1;
  }
  const int64_t least = from;
  const int64_t most = std::max(from, to);
  from = static_cast<int>(std::clamp(first, least, most));
  to = static_cast<int>(std::clamp(end, least, most));
}

// Turned by angle (clockwise on screen) about the centre of the place.
template <Blend blend, bool shiftRounding>
void BlitTurned(const kit::detail::Image& image, const uint32_t* pixels, const SDL_Rect& place,
                double angle, bool mirrorX, bool mirrorY, const PixelRule& rule,
                const Target& target) {
  const double cx = place.x + place.w / 2.0;
  const double cy = place.y + place.h / 2.0;
  const double cosine = PortableCos(angle);
  const double sine = PortableSin(angle);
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
  if (left >= right || right - left > ScreenWidth) return;
  // Where the image is clear the drawing may change nothing: only the box
  // around its visible pixels is looked at then.
  const SDL_Rect visible =
      SkipsClearPixels<blend>(rule) ? image.visibleBox : SDL_Rect{0, 0, image.width, image.height};
  const int64_t uLow = int64_t{visible.x} << FractionBits;
  const int64_t uHigh = int64_t{visible.x + visible.w} << FractionBits;
  const int64_t vLow = int64_t{visible.y} << FractionBits;
  const int64_t vHigh = int64_t{visible.y + visible.h} << FractionBits;
  const int64_t uStep = std::llround(ux * FixedOne);
  const int64_t vStep = std::llround(vx * FixedOne);
  const double dx0 = left + 0.5 - cx;
  // Image column c and row r, mirrored as asked, are pixel origin + r * rowStep + c * columnStep.
  const int64_t width = image.width;
  const int64_t columnStep = mirrorX ? -1 : 1;
  const int64_t rowStep = mirrorY ? -width : width;
  const uint32_t* origin =
      pixels + (mirrorX ? width - 1 : 0) + (mirrorY ? (image.height - 1) * width : 0);
  for (int y = top; y < bottom; ++y) {
    const double dy = y + 0.5 - cy;
    // The image point under the centre of pixel left + i is (u + uStep i, v + vStep i).
    const int64_t u = std::llround((image.width / 2.0 + ux * dx0 + uy * dy) * FixedOne);
    const int64_t v = std::llround((image.height / 2.0 + vx * dx0 + vy * dy) * FixedOne);
    int from = 0;
    int to = right - left;
    NarrowToInside(u, uStep, uLow, uHigh, from, to);
    NarrowToInside(v, vStep, vLow, vHigh, from, to);
    if (from >= to) continue;
    int64_t uAt = u + uStep * from;
    int64_t vAt = v + vStep * from;
    const int count = to - from;
    for (int i = 0; i < count; ++i, uAt += uStep, vAt += vStep) {
      gathered[i] = origin[(vAt >> FractionBits) * rowStep + (uAt >> FractionBits) * columnStep];
    }
    kit::detail::MarkBackBufferRowDrawn(y, left + from, left + to);
    PutRow<blend, shiftRounding>(RowOf(target, y) + left + from, gathered, to - from);
  }
}

}  // namespace

namespace kit {

void UseSdlBlitter(bool use) { ownBlitter = !use; }

}  // namespace kit

namespace kit::detail {

void UseVectorBlending(bool use) { vectorBlending = use; }

bool FillSpans(const std::vector<PixelSpan>& spans, int x, int y, const PrimitiveColour& colour) {
  if (!ownBlitter || CurrentDrawScreen() != DX_SCREEN_BACK) return false;
  SDL_Surface* back = BackBuffer();
  if (back == nullptr) return false;
  SDL_RenderFlush(RendererForSetup());
  const Target target{static_cast<uint32_t*>(back->pixels), back->pitch / 4, back->w, back->h};
  PixelRule rule;
  rule.blend = colour.blend == SDL_BLENDMODE_ADD ? Blend::Add : Blend::Over;
  rule.red = colour.r;
  rule.green = colour.g;
  rule.blue = colour.b;
  rule.alpha = colour.a;
  rule.modulateColour = rule.red != 255 || rule.green != 255 || rule.blue != 255;
  rule.modulateAlpha = rule.alpha != 255;
  rule.shiftRounding = rule.blend == Blend::Over && !rule.modulateColour && !rule.modulateAlpha;
  const uint32_t prepared = Prepare(0xFFFFFFFFu, rule);
  const auto fill = [&]<Blend blend, bool shiftRounding>() {
    for (const PixelSpan& span : spans) {
      const int row = y + span.y;
      if (row < 0 || row >= target.height) continue;
      const int from = std::max(x + span.from, 0);
      const int to = std::min(x + span.to, target.width);
      if (from >= to) continue;
      std::fill(gathered, gathered + (to - from), prepared);
      MarkBackBufferRowDrawn(row, from, to);
      PutRow<blend, shiftRounding>(RowOf(target, row) + from, gathered, to - from);
    }
  };
  if (rule.blend == Blend::Add) {
    fill.template operator()<Blend::Add, false>();
  } else if (rule.shiftRounding) {
    fill.template operator()<Blend::Over, true>();
  } else {
    fill.template operator()<Blend::Over, false>();
  }
  return true;
}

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
  SDL_RenderFlush(RendererForSetup());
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
