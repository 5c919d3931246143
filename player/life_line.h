// The LIFE line in the top-left corner. The ship's step draws it every frame,
// before any sprite, so sprites may cover it.
#pragma once

#include <cstdint>
#include <string>

struct PlayerShip;

void DrawLifeText(const PlayerShip& ship);

// "LIFE: " and the lives left, e.g. "LIFE: 3".
std::string LifeText(int32_t life);
