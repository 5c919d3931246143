/*
 * Finds the centred rectangle a picture takes in a target of another size, then writes 32-bit
 * pixels straight into the target's memory. FillPicture and FitPicture yield the rectangle;
 * ScaleNearest draws the whole picture there by a whole-factor or an any-size copy, while
 * CopyChangedPieces refreshes a picture already shown there unscaled. FillOutside paints what the
 * rectangle leaves free, so it must be given the same rectangle as the copy. Between calls only
 * the storage of one column table is kept.
 */
#include "kit/window/letterbox.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kit::detail {
namespace {

// A count of zero is normal here: a picture touching the target's edge has no border on that side.
void FillRow(uint32_t* row, int count, uint32_t colour) {
  if (count > 0) std::fill(row, row + count, colour);
}

// One source row with every pixel repeated Factor times; a constant factor
// lets the compiler unroll and vectorise the common sizes.
template <int Factor>
void WidenRow(const uint32_t* from, int count, uint32_t* to) {
  for (int x = 0; x < count; ++x) {
    for (int i = 0; i < Factor; ++i) to[x * Factor + i] = from[x];
  }
}

// Picks the fixed-factor version where there is one. Factor 1 does not arrive here, as ScaleWhole
// copies such rows directly; 5 and above take the plain loop.
void WidenRow(const uint32_t* from, int count, uint32_t* to, int factor) {
  switch (factor) {
    case 2:
      return WidenRow<2>(from, count, to);
    case 3:
      return WidenRow<3>(from, count, to);
    case 4:
      return WidenRow<4>(from, count, to);
    default:
      for (int x = 0; x < count; ++x) {
        for (int i = 0; i < factor; ++i) *to++ = from[x];
      }
  }
}

// Every source pixel repeated factor times across, every source row factor times down.
void ScaleWhole(const ConstPixelRows& source, const PixelRows& target, const PictureRect& place,
                int factor) {
  const size_t rowBytes = static_cast<size_t>(place.width) * sizeof(uint32_t);
  // place.y may be anything, since it only moves the start of the block; a place.x other than 0
  // would leave gaps between the rows.
  if (factor == 1 && place.x == 0 && static_cast<size_t>(source.pitch) == rowBytes &&
      static_cast<size_t>(target.pitch) == rowBytes) {
    // Rows that follow each other without a gap on both sides: one copy,
    // which the C library makes a good deal faster than one per row.
    std::memcpy(Row(target, place.y), Row(source, 0),
                rowBytes * static_cast<size_t>(source.height));
    return;
  }
  for (int sy = 0; sy < source.height; ++sy) {
    const uint32_t* from = Row(source, sy);
    // With place.y 60 and factor 2, source row 3 starts at target row 66 and also fills row 67.
    uint32_t* first = Row(target, place.y + sy * factor) + place.x;
    if (factor == 1) {
      std::memcpy(first, from, rowBytes);
      continue;
    }
    WidenRow(from, source.width, first, factor);
    // Row 0 of the group is already widened, so the others are copies of it.
    for (int i = 1; i < factor; ++i) {
      std::memcpy(Row(target, place.y + sy * factor + i) + place.x, first, rowBytes);
    }
  }
}

// Any size: a column table, and a row copied down while it maps to the same source row.
void ScaleAnySize(const ConstPixelRows& source, const PixelRows& target, const PictureRect& place) {
  // Static to reuse its memory from frame to frame; the contents are rebuilt on each call, so two
  // threads must not scale at once.
  static std::vector<int> columns;
  columns.resize(static_cast<size_t>(place.width));
  for (int x = 0; x < place.width; ++x) {
    // Rounding down keeps the index below source.width. From 640 to 960 wide, x = 0, 1, 2, 3 reads
    // columns 0, 0, 1, 2.
    columns[static_cast<size_t>(x)] =
        static_cast<int>(static_cast<int64_t>(x) * source.width / place.width);
  }
  const size_t rowBytes = static_cast<size_t>(place.width) * sizeof(uint32_t);
  // No source row is -1, so the first row is always built from the source and previous is set
  // before it is read.
  int previousSourceRow = -1;
  uint32_t* previous = nullptr;
  for (int y = 0; y < place.height; ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y) * source.height / place.height);
    uint32_t* to = Row(target, place.y + y) + place.x;
    if (sy == previousSourceRow) {
      std::memcpy(to, previous, rowBytes);
    } else {
      const uint32_t* from = Row(source, sy);
      for (int x = 0; x < place.width; ++x) to[x] = from[columns[static_cast<size_t>(x)]];
    }
    previousSourceRow = sy;
    previous = to;
  }
}

}  // namespace

// For 640 x 480 in 1920 x 1080 the height limits: the width becomes 1080 * 640 / 480 = 1440,
// placed at x = 240. In a tiny target a side can round down to 0, which ScaleNearest then skips.
PictureRect FillPicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight) {
  if (targetWidth <= 0 || targetHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
  int width = targetWidth;
  int height = targetHeight;
  // Compare the proportions in 64 bits: which side of the target limits the picture.
  if (int64_t{targetWidth} * pictureHeight <= int64_t{targetHeight} * pictureWidth) {
    height = static_cast<int>(int64_t{targetWidth} * pictureHeight / pictureWidth);
  } else {
    width = static_cast<int>(int64_t{targetHeight} * pictureWidth / pictureHeight);
  }
  return {(targetWidth - width) / 2, (targetHeight - height) / 2, width, height};
}

PictureRect FitPicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight) {
  if (targetWidth <= 0 || targetHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
  // The tighter side decides: 1920 x 1080 allows 3 across but 2 down, giving 1280 x 960 at (320,
  // 60).
  const int factor = std::min(targetWidth / pictureWidth, targetHeight / pictureHeight);
  if (factor < 1) return FillPicture(targetWidth, targetHeight, pictureWidth, pictureHeight);
  const int width = pictureWidth * factor;
  const int height = pictureHeight * factor;
  return {(targetWidth - width) / 2, (targetHeight - height) / 2, width, height};
}

void ScaleNearest(const ConstPixelRows& source, const PixelRows& target, const PictureRect& place) {
  if (source.width <= 0 || source.height <= 0 || place.width <= 0 || place.height <= 0) return;
  // The copies below write through raw pointers without checking bounds, so they rely on this
  // test.
  if (place.x < 0 || place.y < 0 || place.x + place.width > target.width ||
      place.y + place.height > target.height) {
    return;
  }
  const int factor = place.width / source.width;
  // Both sides must match the same factor: 1280 x 960 from 640 x 480 does, 1280 x 900 goes to
  // ScaleAnySize.
  if (factor >= 1 && place.width == source.width * factor &&
      place.height == source.height * factor) {
    ScaleWhole(source, target, place, factor);
  } else {
    ScaleAnySize(source, target, place);
  }
}

RowSpan CopyChangedPieces(const ConstPixelRows& source, const PixelRows& target,
                          const PictureRect& place, const std::vector<uint64_t>& changed) {
  // Starts inverted so that the first changed row sets top through min; bottom still 0 at the end
  // means no row had changes.
  RowSpan span{source.height, 0};
  if (place.width != source.width || place.height != source.height || place.x < 0 || place.y < 0 ||
      place.x + place.width > target.width || place.y + place.height > target.height) {
    // The same answer as for no changes, so the caller has to make sure beforehand that the
    // picture is unscaled.
    return RowSpan{};
  }
  const int rows = std::min(source.height, static_cast<int>(changed.size()));
  for (int y = 0; y < rows; ++y) {
    const uint64_t pieces = changed[static_cast<size_t>(y)];
    if (pieces == 0) continue;
    span.top = std::min(span.top, y);
    // Rows come in rising order, so the last one stands. Changes in rows 10 and 20 alone give [10,
    // 21), though the rows between are not copied.
    span.bottom = y + 1;
    const uint32_t* from = Row(source, y);
    uint32_t* to = Row(target, place.y + y) + place.x;
    ForEachRunOfPieces(pieces, source.width, [&](int left, int right) {
      std::memcpy(to + left, from + left, static_cast<size_t>(right - left) * sizeof(uint32_t));
    });
  }
  if (span.bottom == 0) return RowSpan{};
  return span;
}

void FillOutside(const PixelRows& target, const PictureRect& place, uint32_t colour) {
  const int top = std::clamp(place.y, 0, target.height);
  // Using top as the lower limit keeps bottom from falling above it, even for a place partly or
  // wholly off the target.
  const int bottom = std::clamp(place.y + place.height, top, target.height);
  const int left = std::clamp(place.x, 0, target.width);
  const int right = std::clamp(place.x + place.width, left, target.width);
  for (int y = 0; y < target.height; ++y) {
    uint32_t* row = Row(target, y);
    if (y < top || y >= bottom || place.width <= 0) {
      FillRow(row, target.width, colour);
    } else {
      FillRow(row, left, colour);
      FillRow(row + right, target.width - right, colour);
    }
  }
}

}  // namespace kit::detail
