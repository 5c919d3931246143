// Explosions: a 29-image additive animation played once.
#pragma once

#include <cstdint>

#include "world/entity_list.h"

struct Explosion {
  double x;
  double y;
  double scale;
  bool alive;
  int32_t frame;
};

inline constexpr int ExplosionFrameCount = 29;

extern EntityList<Explosion> explosionList;

// The animation's images, cut from one picture at start-up.
extern int32_t explosionFrames[ExplosionFrameCount];
void LoadExplosionFrames();

void SpawnExplosion(double x, double y, double scale);
void DrawExplosions();
