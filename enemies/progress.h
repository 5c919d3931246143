// The progress record: the level of the run and the clock of its opening.
#pragma once

#include <cstdint>

// Each level opens with this many frames of banner before its wave enters.
inline constexpr int32_t LevelOpeningFrames = 120;
// The opening clock stands here, one past the opening, while the wave plays.
inline constexpr int32_t WaveInPlayTimer = LevelOpeningFrames + 1;

struct Progress {
  int32_t level;  // 1 at the start of a run
  int32_t timer;  // frames of the level's opening, up to LevelOpeningFrames; then WaveInPlayTimer
};

// The one progress record of the run, published by the program entry.
extern Progress* gameProgress;
