// Levels: the 25-pattern wave script that starts each level's wave and moves
// the run on to the next level.
#pragma once

#include <cstdint>

#include "enemies/progress.h"

enum ScreenEdge : int32_t {
  EdgeTop = 0,
  EdgeBottom = 1,
  EdgeLeft = 2,
  EdgeRight = 3,
};

void RunWaveScript(Progress& progress);
void SpawnAtEdge(int32_t kind, int32_t edge, double position);
