// The explosion animation: 29 frames of 80 x 80 pixels on a sheet of 8 x 4 cells.
#pragma once

#include "assets/generator/image.h"

namespace assetgen {

inline constexpr int ExplosionCell = 80;
inline constexpr int ExplosionColumns = 8;
inline constexpr int ExplosionRows = 4;
inline constexpr int ExplosionFrames = 29;

// One frame, 0 .. 28: a white flash swelling into a fireball, a shock ring and
// sparks flying out, cooling through yellow and orange to dark red and nothing.
// Drawn additively, so black is as good as transparent.
Image ExplosionFrame(int frame);
Image MakeExplosionSheet();

}  // namespace assetgen
