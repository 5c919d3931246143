// Levels: the 25-pattern wave script and the progress record.
#pragma once

#include <cstdint>

struct Progress {
  int32_t level;  // 1 at the start of a run
  int32_t timer;  // frames of the level's opening: 0..120, then 121 while the wave plays
};

enum ScreenEdge : int32_t {
  EdgeTop = 0,
  EdgeBottom = 1,
  EdgeLeft = 2,
  EdgeRight = 3,
};

// The one progress record of the run, published by the program entry.
extern Progress* gameProgress;

void RunWaveScript(Progress& progress);
void SpawnAtEdge(int32_t kind, int32_t edge, double position);
void ClearEnemies();
