#include "kit/window/sharp_scale.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kit::detail {
namespace {

// Along one axis, what each source pixel becomes: this many plain copies,
// then, with a weight above 0, one pixel mixed with the next source pixel.
// The taps of an axis always come in that order.
constexpr int WidenSlack = 4;

struct SourceSpan {
  int copies = 0;
  int mixWeight = 0;
};

struct SpanTable {
  int sourceSize = -1;
  int targetSize = -1;
  std::vector<SourceSpan> spans;

  const std::vector<SourceSpan>& For(int source, int target) {
    if (source == sourceSize && target == targetSize) return spans;
    spans.assign(static_cast<size_t>(source), SourceSpan{});
    for (const SharpTap& tap : SharpTaps(source, target)) {
      SourceSpan& span = spans[static_cast<size_t>(tap.first)];
      if (tap.weight == 0) {
        ++span.copies;
      } else {
        span.mixWeight = tap.weight;
      }
    }
    sourceSize = source;
    targetSize = target;
    return spans;
  }
};

// The most plain copies any source pixel has along an axis (the whole factor
// the picture is enlarged by before shrinking).
int MostCopies(const std::vector<SourceSpan>& spans) {
  int most = 0;
  for (const SourceSpan& span : spans) most = std::max(most, span.copies);
  return most;
}

// Writes every source pixel's copies, then its mixed pixel. Up to four copies
// the loop has no branches: four are always written (the row has room past
// its end) and the write position moves on by the real count; the mix is
// always made (weight 0 gives the pixel itself) and kept only when there.
void WidenRow(const uint32_t* from, const std::vector<SourceSpan>& columns, int mostCopies,
              uint32_t* to) {
  const int last = static_cast<int>(columns.size()) - 1;
  if (mostCopies <= WidenSlack) {
    for (int x = 0; x < last; ++x) {
      const SourceSpan& span = columns[static_cast<size_t>(x)];
      const uint32_t pixel = from[x];
      to[0] = pixel;
      to[1] = pixel;
      to[2] = pixel;
      to[3] = pixel;
      to += span.copies;
      *to = MixPixels(pixel, from[x + 1], span.mixWeight);
      to += span.mixWeight != 0 ? 1 : 0;
    }
  } else {
    for (int x = 0; x < last; ++x) {
      const SourceSpan& span = columns[static_cast<size_t>(x)];
      const uint32_t pixel = from[x];
      for (int i = 0; i < span.copies; ++i) *to++ = pixel;
      if (span.mixWeight != 0) *to++ = MixPixels(pixel, from[x + 1], span.mixWeight);
    }
  }
  // The last pixel has nothing to mix with.
  for (int i = 0; i < columns[static_cast<size_t>(last)].copies; ++i) *to++ = from[last];
}

// Two whole rows mixed byte by byte: 16-bit arithmetic that vectorises.
void MixRows(const uint32_t* upper, const uint32_t* lower, int width, int weight, uint32_t* to) {
  const auto* a = reinterpret_cast<const uint8_t*>(upper);
  const auto* b = reinterpret_cast<const uint8_t*>(lower);
  auto* out = reinterpret_cast<uint8_t*>(to);
  const uint16_t wb = static_cast<uint16_t>(weight);
  const uint16_t wa = static_cast<uint16_t>(256 - weight);
  const int bytes = width * 4;
  for (int i = 0; i < bytes; ++i) {
    out[i] = static_cast<uint8_t>(
        (static_cast<uint16_t>(a[i] * wa) + static_cast<uint16_t>(b[i] * wb)) >> 8);
  }
}

}  // namespace

std::vector<SharpTap> SharpTaps(int sourceSize, int targetSize) {
  std::vector<SharpTap> taps;
  if (sourceSize <= 0 || targetSize <= 0) return taps;
  taps.resize(static_cast<size_t>(targetSize));
  const int64_t source = sourceSize;
  const int64_t target = targetSize;
  const int64_t factor = (target + source - 1) / source;  // the next whole factor, at least 1
  const int64_t enlarged = source * factor;
  for (int64_t x = 0; x < target; ++x) {
    // The centre of target pixel x in the enlarged picture, in units of 1 / (2 * target):
    // (x + 1/2) * enlarged / target - 1/2.
    const int64_t centre = (2 * x + 1) * enlarged - target;
    int64_t near = 0;
    int64_t weight = 0;
    if (centre > 0) {
      near = centre / (2 * target);
      weight = ((centre % (2 * target)) * 256 + target) / (2 * target);
    }
    if (weight >= 256) {
      ++near;
      weight = 0;
    }
    const int64_t far = near + 1 < enlarged ? near + 1 : near;
    SharpTap& tap = taps[static_cast<size_t>(x)];
    tap.first = static_cast<int>(near / factor);
    tap.second = static_cast<int>(far / factor);
    tap.weight = tap.first == tap.second ? 0 : static_cast<int>(weight);
    if (tap.weight == 0) tap.second = tap.first;
  }
  return taps;
}

void ScaleSharp(const ConstPixelRows& source, const PixelRows& target, const PictureRect& place) {
  if (source.width <= 0 || source.height <= 0 || place.width <= 0 || place.height <= 0) return;
  if (place.x < 0 || place.y < 0 || place.x + place.width > target.width ||
      place.y + place.height > target.height) {
    return;
  }
  static SpanTable columnTable;
  static SpanTable rowTable;
  static std::vector<uint32_t> lines[2];
  const std::vector<SourceSpan>& columns = columnTable.For(source.width, place.width);
  const std::vector<SourceSpan>& rows = rowTable.For(source.height, place.height);
  const int mostCopies = MostCopies(columns);
  for (std::vector<uint32_t>& line : lines) {
    line.resize(static_cast<size_t>(place.width) + WidenSlack);
  }

  // Each source row is widened once; its copies are plain copies of the
  // widened row, and a mixed row mixes it with the next one, widened then.
  const size_t rowBytes = static_cast<size_t>(place.width) * sizeof(uint32_t);
  uint32_t* current = lines[0].data();
  uint32_t* next = lines[1].data();
  WidenRow(Row(source, 0), columns, mostCopies, current);
  int y = place.y;
  for (int sy = 0; sy < source.height; ++sy) {
    const SourceSpan& span = rows[static_cast<size_t>(sy)];
    for (int i = 0; i < span.copies; ++i)
      std::memcpy(Row(target, y++) + place.x, current, rowBytes);
    if (sy + 1 == source.height) break;
    WidenRow(Row(source, sy + 1), columns, mostCopies, next);
    if (span.mixWeight != 0)
      MixRows(current, next, place.width, span.mixWeight, Row(target, y++) + place.x);
    std::swap(current, next);
  }
}

}  // namespace kit::detail
