/*
 * Moves each kind of enemy by one frame and fires its bullets, which join the shared enemy list.
 * The kinds that aim or chase read the ship through playerShip, which must be set by then. Timers
 * are only read and wrapped here; drawing an enemy advances its timer, so its firing cycle depends
 * on the drawing pass running too. Cruisers and bullets that leave the field are marked dead, for
 * the pass over the list to erase.
 */
#include "enemies/enemy_behaviours.h"

#include <numbers>

#include "enemies/difficulty.h"
#include "player/ship.h"
#include "world/play_area.h"
#include "world/play_math.h"

namespace {

constexpr double QuarterPi = std::numbers::pi / 4;
constexpr double TurnStep = 0.1;
constexpr double ChaserAcceleration = 1.0 / 6.0;

double DirectionToShip(const Enemy& enemy) {
  double dx = static_cast<double>(playerShip->x) - enemy.x;
  double dy = static_cast<double>(playerShip->y) - enemy.y;
  if (dx == 0.0 && dy == 0.0) {
    return 0.0;
  }
  return PlayAtan2(dy, dx);
}

// Turns at most one step toward the ship, the shorter way, landing exactly on
// the ship's direction when the step would overshoot it.
void TurnTowardShip(Enemy& enemy) {
  double target = DirectionToShip(enemy);
  // The sine's sign picks the shorter way without wrapping angles. With heading 3.0 and target
  // -3.0 the difference is -6.0, whose sine is about 0.28, so the heading grows to 3.1 across the
  // half turn.
  if (PlaySin(target - enemy.heading) > 0.0) {
    enemy.heading += TurnStep;
    if (PlaySin(target - enemy.heading) < 0.0) {
      enemy.heading = target;
    }
  } else {
    // An enemy already on target also comes here, with a sine of 0: it steps away, is seen to
    // overshoot and is put back on the target.
    enemy.heading -= TurnStep;
    if (PlaySin(target - enemy.heading) > 0.0) {
      enemy.heading = target;
    }
  }
}

// Gives 5 at level 1 and 7 at level 101, and at most 9, because the difficulty stays below 1.
int RingSize() { return static_cast<int>(5.0 * (Difficulty() + 1.0)); }

}  // namespace

void UpdateGunner(Enemy& enemy) {
  int period = EnemyFirePeriod();
  if (enemy.frameTimer == period) {
    enemy.frameTimer = 0;
  }
  TurnTowardShip(enemy);
  enemy.vx = PlayCos(enemy.heading) * 3.0;
  enemy.vy = PlaySin(enemy.heading) * 3.0;
  if (enemy.frameTimer == period / 2) {
    // One speed is drawn for the whole volley, while each bullet draws its own spread.
    double speed = EnemyBulletSpeed();
    SpawnEnemyBullet(enemy.x, enemy.y, enemy.heading - QuarterPi, speed);
    SpawnEnemyBullet(enemy.x, enemy.y, enemy.heading, speed);
    SpawnEnemyBullet(enemy.x, enemy.y, enemy.heading + QuarterPi, speed);
  }
  enemy.x += enemy.vx;
  enemy.y += enemy.vy;
}

void UpdateChaser(Enemy& enemy) {
  double shipX = playerShip->x;
  double shipY = playerShip->y;
  if (shipX > enemy.x) enemy.vx += ChaserAcceleration;
  if (shipX < enemy.x) enemy.vx -= ChaserAcceleration;
  if (shipY > enemy.y) enemy.vy += ChaserAcceleration;
  if (shipY < enemy.y) enemy.vy -= ChaserAcceleration;
  // Compares squares to avoid a root. A velocity of (4, 4) gives 32, so it is cut to length 5,
  // about (3.54, 3.54), in the same direction.
  if (enemy.vx * enemy.vx + enemy.vy * enemy.vy > 25.0) {
    enemy.heading = PlayAtan2(enemy.vy, enemy.vx);
    enemy.vx = PlayCos(enemy.heading) * 5.0;
    enemy.vy = PlaySin(enemy.heading) * 5.0;
  }
  enemy.x += enemy.vx;
  enemy.y += enemy.vy;
}

// Aims and dashes, stops, fires a ring, aims anew: a 90-frame cycle.
void UpdateBurster(Enemy& enemy) {
  if (enemy.frameTimer == 90) {
    enemy.frameTimer = 0;
  }
  if (enemy.frameTimer == 0) {
    enemy.heading = DirectionToShip(enemy);
    enemy.vx = PlayCos(enemy.heading) * 4.0;
    enemy.vy = PlaySin(enemy.heading) * 4.0;
  }
  if (enemy.frameTimer == 60) {
    enemy.vx = 0.0;
    enemy.vy = 0.0;
  }
  if (enemy.frameTimer == 75) {
    double speed = EnemyBulletSpeed();
    int count = RingSize();
    for (int i = 0; i < count; ++i) {
      // Spaces the bullets evenly over a full turn, starting from the heading taken at frame 0,
      // not from where the ship is now.
      SpawnEnemyBullet(enemy.x, enemy.y, i * std::numbers::pi * 2.0 / count + enemy.heading, speed);
    }
  }
  enemy.x += enemy.vx;
  enemy.y += enemy.vy;
}

void UpdateCruiser(Enemy& enemy) {
  enemy.x = enemy.x + PlayCos(enemy.heading) * 2.5;
  enemy.y = enemy.y + PlaySin(enemy.heading) * 2.5;
  // The comparisons are strict, so a Cruiser exactly on a bound stays alive.
  if (enemy.x < -EntryMargin || enemy.x > ScreenWidth + EntryMargin || enemy.y < -EntryMargin ||
      enemy.y > ScreenHeight + EntryMargin) {
    enemy.alive = false;
  }
}

void UpdateBullet(Enemy& enemy) {
  enemy.x += enemy.vx;
  enemy.y += enemy.vy;
  if (enemy.x < -FlightMargin || enemy.x > ScreenWidth + FlightMargin || enemy.y < -FlightMargin ||
      enemy.y > ScreenHeight + FlightMargin) {
    enemy.alive = false;
  }
}

// Homes in, and in the second half of its 150-frame cycle fires single
// bullets along its heading, one every k frames.
void UpdateSpider(Enemy& enemy) {
  if (enemy.frameTimer == 150) {
    enemy.frameTimer = 0;
  }
  TurnTowardShip(enemy);
  enemy.x = enemy.x + PlayCos(enemy.heading) * 3.5;
  enemy.y = enemy.y + PlaySin(enemy.heading) * 3.5;
  // With ring sizes from 5 to 9 the interval runs from 15 down to 8, so the remainder below never
  // divides by zero. At level 1 shots fall on frames 75, 90, 105, 120 and 135.
  int interval = 150 / RingSize() / 2;
  if (enemy.frameTimer >= 75 && enemy.frameTimer % interval == 0) {
    double speed = EnemyBulletSpeed();
    SpawnEnemyBullet(enemy.x, enemy.y, enemy.heading, speed);
  }
}
