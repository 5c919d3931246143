/*
 * Remembers which parts of a frame were drawn on, so that a clear rewrites only those. Each row is
 * a 64-bit mask with one bit per piece, the lowest bit leftmost. Marking sets bits after clipping
 * to the frame, and clearing fills the marked runs and resets the bits. This holds only if every
 * write to the pixels is marked, since an unmarked one survives the next clear.
 */
#include "kit/draw2d/drawn_pieces.h"

#include <algorithm>
#include <cstddef>

namespace kit::detail {

namespace {

constexpr uint64_t AllPieces = ~uint64_t{0};

// The pieces that pixels [from, to) of a row touch, from < to.
uint64_t PiecesOf(int from, int to) {
  const int first = from / DrawnPieceWidth;
  const int last = (to - 1) / DrawnPieceWidth;
  // Pixels [20, 40) with 16-pixel pieces touch pieces 1 and 2: 0b111 without bit 0 is 0b110. The
  // test for 63 avoids a shift by 64, which is undefined.
  const uint64_t upToLast = last >= 63 ? AllPieces : (uint64_t{1} << (last + 1)) - 1;
  return upToLast & (AllPieces << first);
}

}  // namespace

DrawnPieces UnknownPieces(int width, int height) {
  DrawnPieces pieces;
  pieces.width = std::clamp(width, 0, DrawnPieceWidth * 64);
  pieces.rows.assign(static_cast<size_t>(std::max(height, 0)), AllPieces);
  return pieces;
}

void MarkDrawnRow(DrawnPieces& pieces, int y, int from, int to) {
  if (y < 0 || y >= static_cast<int>(pieces.rows.size())) return;
  from = std::max(from, 0);
  to = std::min(to, pieces.width);
  if (from >= to) return;
  pieces.rows[static_cast<size_t>(y)] |= PiecesOf(from, to);
}

void MarkDrawnArea(DrawnPieces& pieces, int x, int y, int width, int height) {
  const int from = std::max(x, 0);
  const int to = std::min(x + std::max(width, 0), pieces.width);
  const int top = std::max(y, 0);
  const int bottom = std::min(y + std::max(height, 0), static_cast<int>(pieces.rows.size()));
  if (from >= to || top >= bottom) return;
  const uint64_t mask = PiecesOf(from, to);
  for (int row = top; row < bottom; ++row) pieces.rows[static_cast<size_t>(row)] |= mask;
}

void MarkAllDrawn(DrawnPieces& pieces) {
  std::fill(pieces.rows.begin(), pieces.rows.end(), AllPieces);
}

void ClearDrawnPieces(DrawnPieces& pieces, uint8_t* pixels, int pitch, uint32_t argb) {
  // Unmarked pieces hold the old clear colour, so a new or unknown colour means filling them all.
  if (!pieces.clearColourKnown || pieces.clearColour != argb) MarkAllDrawn(pieces);
  for (size_t y = 0; y < pieces.rows.size(); ++y) {
    if (pieces.rows[y] == 0) continue;
    auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * pitch);
    ForEachRunOfPieces(pieces.rows[y], pieces.width,
                       [&](int from, int to) { std::fill(row + from, row + to, argb); });
    pieces.rows[y] = 0;
  }
  pieces.clearColour = argb;
  pieces.clearColourKnown = true;
}

}  // namespace kit::detail
