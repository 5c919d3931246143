/*
 * Turns the state of play into pad axes, anew on each call. Look scans the living enemies for the
 * nearest ship and the closest threat, and the two players pass the directions to Deflect, which
 * scales them to full stick travel.
 */
#include "testsupport/pad_player.h"

#include <cmath>

#include "player/ship.h"

namespace testsupport {

namespace {

double Distance(const Enemy& enemy, double x, double y) {
  return std::hypot(enemy.x - x, enemy.y - y);
}

// A full deflection of the axis pair toward (dx, dy).
void Deflect(int& axisX, int& axisY, double dx, double dy) {
  const double length = std::hypot(dx, dy);
  // A zero direction cannot be scaled, so the axes keep the zero the callers set. Otherwise (30,
  // 40) has length 50 and gives 600 and 800.
  if (length == 0.0) return;
  axisX = static_cast<int>(dx / length * 1000.0);
  axisY = static_cast<int>(dy / length * 1000.0);
}

// Life 0 still counts as in play.
bool ShipInPlay() { return playerShip != nullptr && playerShip->life >= 0; }

}  // namespace

Sight Look(double x, double y) {
  Sight sight;
  for (const auto& enemy : enemyList) {
    if (!enemy->alive) continue;
    if (enemy->kind != Bullet &&
        (sight.target == nullptr || Distance(*enemy, x, y) < Distance(*sight.target, x, y))) {
      sight.target = enemy.get();
    }
    // Measured to the edge of the hit circle, so a large enemy can outrank a small one whose
    // centre is nearer; negative inside the circle.
    const double gap = Distance(*enemy, x, y) - EnemyHitRadius(*enemy);
    if (gap < sight.threatGap) {
      sight.threatGap = gap;
      sight.threat = enemy.get();
    }
  }
  return sight;
}

void FightWithPad(ScriptedInput& in) {
  in.pad.X = in.pad.Y = in.pad.Z = in.pad.Rz = 0;
  if (!ShipInPlay()) return;
  const double x = playerShip->x;
  const double y = playerShip->y;
  const Sight sight = Look(x, y);
  if (sight.target != nullptr)
    Deflect(in.pad.Rz, in.pad.Z, sight.target->x - x, sight.target->y - y);
  if (sight.threat != nullptr && sight.threatGap < 70.0) {
    Deflect(in.pad.X, in.pad.Y, x - sight.threat->x, y - sight.threat->y);
  } else if (std::hypot(320.0 - x, 300.0 - y) >= 20.0) {
    // Within 20 pixels of the resting point the stick stays centred.
    Deflect(in.pad.X, in.pad.Y, 320.0 - x, 300.0 - y);
  }
}

void RamWithPad(ScriptedInput& in) {
  in.pad.X = in.pad.Y = in.pad.Z = in.pad.Rz = 0;
  if (!ShipInPlay()) return;
  const Sight sight = Look(playerShip->x, playerShip->y);
  if (sight.target != nullptr) {
    Deflect(in.pad.X, in.pad.Y, sight.target->x - playerShip->x, sight.target->y - playerShip->y);
  }
}

}  // namespace testsupport
