// Explosions: a 29-image additive animation played once.
#pragma once

#include <cstdint>

#include "shell/entity_list.h"

struct Explosion {
  double x;
  double y;
  double scale;
  bool alive;
  int32_t frame;
};

inline constexpr int ExplosionFrameCount = 29;

extern EntityList<Explosion> explosionList;

void SpawnExplosion(double x, double y, double scale);
void DrawExplosions();
