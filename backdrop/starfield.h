// Six layers of stars scrolling down at six speeds.
#pragma once

#include <cstdint>

inline constexpr int StarLayerCount = 6;

struct StarLayers {
  int32_t images[StarLayerCount];
  double offsets[StarLayerCount];  // 0 <= offset < 480
};

void InitStarfield(StarLayers& stars);
void StepStarfield(StarLayers& stars);
