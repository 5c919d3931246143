#include "player/life_line.h"

#include <string>

#include "kit/kit.h"
#include "player/ship.h"

std::string LifeText(int32_t life) {
  // The death sequence runs life down to -3; the line never shows that.
  return "LIFE: " + std::to_string(life < 0 ? 0 : life);
}

void DrawLifeText(const PlayerShip& ship) {
  DrawFormatString(0, 0, GetColor(255, 255, 255), LifeText(ship.life).c_str());
}
