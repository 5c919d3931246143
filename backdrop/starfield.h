// Six layers of stars scrolling down at six speeds.
#pragma once

#include <cstdint>

inline constexpr int StarLayerCount = 6;

struct StarLayers {
  int32_t images[StarLayerCount];
  double offsets[StarLayerCount];  // 0 <= offset < 480
  int layersMade;
};

void InitStarfield(StarLayers& stars);
// InitStarfield a layer at a time, for a screen that makes them between its
// frames: makes the next layer not yet made, false once all are made. Layers
// made so in turn from a fresh StarLayers come out as InitStarfield's.
bool MakeNextStarLayer(StarLayers& stars);
void StepStarfield(StarLayers& stars);
