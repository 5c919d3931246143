// The player's ship: steering, its counters and death sequence, drawing, hits.
#pragma once

#include <cstdint>

struct PlayerShip {
  float x;
  float y;
  float aimHeading;   // radians, last non-zero aim vector
  float moveHeading;  // radians, last non-zero move vector
  int32_t frameCount;
  int32_t life;  // 3..0 in play; -1 dying, -2 game-over picture, -3 run finished
  int32_t invulnTimer;
  int32_t power;  // 1..3
};

inline constexpr int32_t LifeDying = -1;
inline constexpr int32_t LifeGameOver = -2;
inline constexpr int32_t LifeRunFinished = -3;

// The one ship of the run, published by the program entry.
extern PlayerShip* playerShip;

// The values the program entry gives the ship at start-up.
PlayerShip InitialShip();
// The ship of a new run after a lost one: back where InitialShip places it,
// with its lives and no invulnerability. It keeps its fire power, headings
// and frame count (docs/kept-behaviours.md).
void ReturnShipForNewRun(PlayerShip& ship);

void SteerShip(PlayerShip& ship);
void StepShip(PlayerShip& ship);
void HitShip();
