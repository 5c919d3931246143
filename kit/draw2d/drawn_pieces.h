// Where a frame has been drawn on since it was last cleared, in pieces of 16
// pixels of a row (one cache line of ARGB8888 pixels). Clearing then writes
// only those pieces: a frame of stars and sprites leaves most of the picture
// untouched, and a full clear would bring all of it through the cache.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace kit::detail {

inline constexpr int DrawnPieceWidth = 16;

struct DrawnPieces {
  // Per row, bit i: pixels [16 i, 16 i + 16) may differ from the clear colour.
  std::vector<uint64_t> rows;
  int width = 0;
  // The colour of every pixel outside the drawn pieces; unknown until the
  // first clear.
  uint32_t clearColour = 0;
  bool clearColourKnown = false;
};

// A record for a width x height frame whose pixels are not known yet.
// Widths up to 64 pieces (1024 pixels) are recorded; wider frames are not
// used by the kit.
DrawnPieces UnknownPieces(int width, int height);
// Pixels [from, to) of row y were drawn on; anything off the frame is ignored.
void MarkDrawnRow(DrawnPieces& pieces, int y, int from, int to);
// The rectangle (x, y, width, height) was drawn on, clipped to the frame.
void MarkDrawnArea(DrawnPieces& pieces, int x, int y, int width, int height);
// Every pixel may have changed.
void MarkAllDrawn(DrawnPieces& pieces);

// Calls visit(from, to) for each run of neighbouring pieces in a row's bits,
// as pixels [from, to) cut to the row's width.
template <typename Visit>
void ForEachRunOfPieces(uint64_t pieces, int width, Visit&& visit) {
  while (pieces != 0) {
    const int first = std::countr_zero(pieces);
    const int run = std::countr_one(pieces >> first);
    const int from = std::min(first * DrawnPieceWidth, width);
    const int to = std::min((first + run) * DrawnPieceWidth, width);
    if (from < to) visit(from, to);
    pieces = first + run >= 64 ? 0 : pieces & (~uint64_t{0} << (first + run));
  }
}

// Sets every pixel of the frame (rows of pitch bytes) to argb, writing only the
// drawn pieces when the rest is known to hold argb already.
void ClearDrawnPieces(DrawnPieces& pieces, uint8_t* pixels, int pitch, uint32_t argb);

}  // namespace kit::detail
