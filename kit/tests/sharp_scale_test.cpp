/*
 * Checks the picture scaler in three layers: the weighted mix of two pixels, the taps that say
 * which one or two source pixels feed each target pixel along one axis, and the whole scaling into
 * a placed rectangle. Mixes are compared with exact values and taps with rules on order, purity
 * and coverage. Scaled pictures are compared with a slow floating-point reference, and a fill
 * colour shows up writes outside the place.
 */
#include "kit/window/sharp_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using kit::detail::PictureRect;
using kit::detail::SharpTap;
using kit::detail::SharpTaps;

// The weight is the second pixel's share in 256ths, and fractions are cut off, not rounded: 255 *
// 128 / 256 = 127.5 gives 0x7F. Alpha is mixed like the colours, so at weight 192 an alpha of 0
// against 255 gives 191, or 0xBF.
TEST(MixPixels, MixesEachChannelByTheWeight) {
  using kit::detail::MixPixels;
  EXPECT_EQ(MixPixels(0xFF000000u, 0xFFFFFFFFu, 0), 0xFF000000u);
  EXPECT_EQ(MixPixels(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF7F7F7Fu);
  EXPECT_EQ(MixPixels(0xFF000000u, 0xFFFFFFFFu, 64), 0xFF3F3F3Fu);
  EXPECT_EQ(MixPixels(0x00FF0000u, 0xFF0000FFu, 192), 0xBF3F00BFu);
  // The same colour on both sides stays exactly that colour.
  for (const uint32_t colour : {0xFF123456u, 0xFFFFFFFFu, 0x80FF00FFu}) {
    // Cutting each product off by itself would fail here: 0x12 is 18, and at weight 100 the shares
    // 10.97 and 7.03 would become 10 + 7 = 17.
    for (const int weight : {1, 100, 255}) EXPECT_EQ(MixPixels(colour, colour, weight), colour);
  }
}

TEST(SharpTaps, WholeMultiplesRepeatEachPixelWithoutMixing) {
  for (const int factor : {1, 2, 3, 5}) {
    const std::vector<SharpTap> taps = SharpTaps(64, 64 * factor);
    // The size is asserted, not merely expected, because the loop below indexes by target position
    // and must not run past a short list.
    ASSERT_EQ(taps.size(), size_t(64 * factor));
    for (int x = 0; x < 64 * factor; ++x) {
      EXPECT_EQ(taps[size_t(x)].first, x / factor) << factor << "x at " << x;
      EXPECT_EQ(taps[size_t(x)].weight, 0) << factor << "x at " << x;
    }
  }
}

// Between whole factors every source pixel shows as a run of pure copies, with
// at most one mixed pixel between it and the next: pixels the same size, sharp
// but for a one-pixel edge.
TEST(SharpTaps, BetweenWholeFactorsEachEdgeIsAtMostOneMixedPixel) {
  struct Case {
    int source, target;
  };
  for (const Case c :
       {Case{480, 768}, Case{640, 1024}, Case{480, 900}, Case{640, 1200}, Case{480, 1080},
        Case{640, 1440}, Case{640, 700}, Case{480, 1439}, Case{640, 2000}}) {
    const std::vector<SharpTap> taps = SharpTaps(c.source, c.target);
    ASSERT_EQ(taps.size(), size_t(c.target));
    const double scale = double(c.target) / c.source;
    // Tallies per source pixel: target pixels that copy it alone, mixed pixels that lie between it
    // and the next one, and its total share of the target row. A mixed tap of weight 64 adds 0.75
    // to its first pixel and 0.25 to its second.
    std::vector<int> pure(size_t(c.source), 0);
    std::vector<int> mixedAfter(size_t(c.source), 0);
    std::vector<double> coverage(size_t(c.source), 0.0);
    int previousFirst = 0;
    for (const SharpTap& tap : taps) {
      // Taps may repeat a source pixel but never step back, so the picture keeps its order from
      // left to right.
      ASSERT_GE(tap.first, previousFirst);
      ASSERT_LT(tap.first, c.source);
      previousFirst = tap.first;
      if (tap.weight == 0) {
        ASSERT_EQ(tap.second, tap.first);
        ++pure[size_t(tap.first)];
        coverage[size_t(tap.first)] += 1.0;
      } else {
        ASSERT_EQ(tap.second, tap.first + 1);
        ASSERT_GT(tap.weight, 0);
        ASSERT_LT(tap.weight, 256);
        ++mixedAfter[size_t(tap.first)];
        coverage[size_t(tap.first)] += (256 - tap.weight) / 256.0;
        coverage[size_t(tap.second)] += tap.weight / 256.0;
      }
    }
    EXPECT_EQ(taps.front().first, 0);
    EXPECT_EQ(taps.back().first, c.source - 1);
    // For 480 to 1439 the scale is about 2.998, so each source pixel needs at least one pure copy
    // and a coverage between about 2.5 and 3.5. For 640 to 700 the whole part is 1 and no pure
    // copy is required.
    for (int s = 0; s < c.source; ++s) {
      ASSERT_LE(mixedAfter[size_t(s)], 1) << c.source << "->" << c.target << " pixel " << s;
      // At least the whole part of the scale as pure copies, less one for a soft edge.
      ASSERT_GE(pure[size_t(s)], int(scale) - 1) << c.source << "->" << c.target << " pixel " << s;
      // Each source pixel takes the same share of the screen, within half a pixel.
      ASSERT_NEAR(coverage[size_t(s)], scale, 0.5)
          << c.source << "->" << c.target << " pixel " << s;
    }
  }
}

// ---- The scaler against a plain reference -------------------------------

uint32_t Channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// Owns its pixels, packed row after row without padding. The views from Rows and ConstRows point
// into the vector and give the row length in bytes, so they hold only while the buffer lives and
// the vector is not resized.
struct Buffer {
  int width, height;
  std::vector<uint32_t> pixels;
  Buffer(int w, int h, uint32_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
  kit::detail::PixelRows Rows() {
    return {reinterpret_cast<uint8_t*>(pixels.data()), width, height, int(width * 4)};
  }
  kit::detail::ConstPixelRows ConstRows() const {
    return {reinterpret_cast<const uint8_t*>(pixels.data()), width, height, int(width * 4)};
  }
};

// Every pixel repeated k times each way into a large picture, which is then
// sampled with bilinear filtering at each target pixel's centre.
double ReferenceChannel(const Buffer& source, const PictureRect& place, int x, int y, int shift) {
  // The place's width over the source's, rounded up, and at least 1: 102 over 64 gives (102 + 63)
  // / 64 = 2. The height uses the same factor, which relies on the place keeping roughly the
  // source's proportions.
  const int factor = std::max((place.width + source.width - 1) / source.width, 1);
  const int bigWidth = source.width * factor;
  const int bigHeight = source.height * factor;
  // Maps the centre of a target pixel to the enlarged picture, where pixel centres also lie at
  // halves. With x = 0, 102 wide from 128, u is 0.5 * 128 / 102 - 0.5, about 0.13. The clamp keeps
  // samples at the border inside the picture.
  const double u = std::clamp((x + 0.5) * bigWidth / place.width - 0.5, 0.0, bigWidth - 1.0);
  const double v = std::clamp((y + 0.5) * bigHeight / place.height - 0.5, 0.0, bigHeight - 1.0);
  const int u0 = int(u);
  const int v0 = int(v);
  const int u1 = std::min(u0 + 1, bigWidth - 1);
  const int v1 = std::min(v0 + 1, bigHeight - 1);
  const double fu = u - u0;
  const double fv = v - v0;
  // The enlarged picture is never stored: dividing by the factor finds the source pixel that a
  // repeated one came from.
  auto big = [&](int bx, int by) {
    return double(Channel(source.At(bx / factor, by / factor), shift));
  };
  const double top = big(u0, v0) * (1 - fu) + big(u1, v0) * fu;
  const double bottom = big(u0, v1) * (1 - fu) + big(u1, v1) * fu;
  return top * (1 - fv) + bottom * fv;
}

TEST(ScaleSharp, MatchesNearestEnlargementThenBilinearShrinking) {
  Buffer source(64, 48, 0);
  // A fixed seed gives the same noisy picture on every run, so a failure can be repeated. Alpha is
  // forced to 0xFF, which lets the test demand an exact alpha afterwards.
  uint32_t state = 12345u;
  for (uint32_t& pixel : source.pixels) {
    state = state * 1664525u + 1013904223u;
    pixel = 0xFF000000u | (state >> 8);
  }
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{102, 77}, Case{137, 90}, Case{150, 112}, Case{60, 45}, Case{128, 96},
                       Case{250, 150}}) {
    Buffer target(c.width, c.height, 0x12345678u);
    const PictureRect place = kit::detail::FillPicture(c.width, c.height, 64, 48);
    kit::detail::ScaleSharp(source.ConstRows(), target.Rows(), place);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const uint32_t pixel = target.At(x, y);
        const bool inside =
            x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
        if (!inside) {
          ASSERT_EQ(pixel, 0x12345678u) << c.width << "x" << c.height << " at " << x << "," << y;
          continue;
        }
        for (const int shift : {0, 8, 16}) {
          // The reference counts from the place's own corner, so the offset is taken off first.
          // The tolerance of 2.5 steps leaves room for the scaler's whole-number results against
          // the reference's doubles.
          const double expected = ReferenceChannel(source, place, x - place.x, y - place.y, shift);
          ASSERT_NEAR(double(Channel(pixel, shift)), expected, 2.5)
              << c.width << "x" << c.height << " at " << x << "," << y << " channel " << shift;
        }
        ASSERT_EQ(pixel >> 24, 0xFFu);
      }
    }
  }
}

// A place that does not fit is skipped whole, not clipped: the first starts left of the target,
// the second ends at 106 by 82 in a target of 100 by 80, and the third is empty.
TEST(ScaleSharp, APlaceOutsideTheTargetIsNotDrawn) {
  const Buffer source(64, 48, 0xFFFFFFFFu);
  Buffer target(100, 80, 0x12345678u);
  for (const PictureRect place :
       {PictureRect{-1, 0, 96, 72}, PictureRect{10, 10, 96, 72}, PictureRect{0, 0, 0, 0}}) {
    kit::detail::ScaleSharp(source.ConstRows(), target.Rows(), place);
    for (const uint32_t pixel : target.pixels) ASSERT_EQ(pixel, 0x12345678u);
  }
}

}  // namespace
