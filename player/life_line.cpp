#include "player/life_line.h"

#include <sstream>

#include "kit/kit.h"

std::string LifeText(int32_t life) {
  std::ostringstream text;
  // The death sequence runs life down to -3; the line never shows that.
  text << "LIFE: " << (life < 0 ? 0 : life);
  return text.str();
}

void DrawLifeText(const PlayerShip& ship) {
  DrawFormatString(0, 0, GetColor(255, 255, 255), LifeText(ship.life).c_str());
}
