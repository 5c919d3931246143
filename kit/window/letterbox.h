// The 640 x 480 picture in a window of any size: where it goes, and copying it
// there scaled with sharp pixels. Plain pixel arithmetic, no SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/draw2d/drawn_pieces.h"

namespace kit::detail {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PictureRect&) const = default;
};

// Where a pictureWidth x pictureHeight picture goes in a target of the given
// size, centred, the largest rectangle of the picture's proportions that fits.
// Empty for an empty target.
PictureRect FillPicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight);

// The same for whole-number enlargement only: the largest whole factor that
// fits; when not even the factor 1 fits, as FillPicture.
PictureRect FitPicture(int targetWidth, int targetHeight, int pictureWidth, int pictureHeight);

// 32-bit pixels, rows pitch bytes apart.
struct PixelRows {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};
struct ConstPixelRows {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// Copies the whole source into place in the target, nearest neighbour: target
// pixel (x, y) of the place shows source pixel (x * sw / w, y * sh / h). A
// place that is not wholly inside the target is left undrawn.
// The first pixel of row y.
inline uint32_t* Row(const PixelRows& rows, int y) {
  return reinterpret_cast<uint32_t*>(rows.pixels + static_cast<std::ptrdiff_t>(y) * rows.pitch);
}

inline const uint32_t* Row(const ConstPixelRows& rows, int y) {
  return reinterpret_cast<const uint32_t*>(rows.pixels +
                                           static_cast<std::ptrdiff_t>(y) * rows.pitch);
}

void ScaleNearest(const ConstPixelRows& source, const PixelRows& target, const PictureRect& place);

// Where the target already shows an earlier picture unscaled at place, copies
// only the pieces of the source that changed: bit i of changed[y] stands for
// the i-th piece of source row y, as in drawn_pieces.h. Returns the
// rows [top, bottom) of the source that had any (top == bottom for none).
struct RowSpan {
  int top = 0;
  int bottom = 0;
};
RowSpan CopyChangedPieces(const ConstPixelRows& source, const PixelRows& target,
                          const PictureRect& place, const std::vector<uint64_t>& changed);

// Fills every target pixel outside place with colour.
void FillOutside(const PixelRows& target, const PictureRect& place, uint32_t colour);

}  // namespace kit::detail
