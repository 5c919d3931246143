/*
 * Finds contacts between circles in separate passes for shots, the ship and items. A pass walks a
 * snapshot of its list and clears alive flags instead of erasing records, so the raw pointers stay
 * good. Run after the shot pass, the ship pass skips enemies that were just destroyed.
 */
#include "rules/collisions.h"

#include <vector>

#include "audio/audio_setup.h"
#include "effects/power_items.h"
#include "kit/kit.h"
#include "player/ship.h"
#include "player/shots.h"
#include "rules/damage.h"
#include "world/play_math.h"

namespace {

constexpr int ShipRadius = 12;
constexpr int ShotRadius = 8;
constexpr double ItemPickupDistanceSquared = 28.0 * 28.0;
constexpr int32_t MaxPower = 3;

// The records in a list when a pass starts. Records appended during the pass
// are not visited; flags cleared during it are seen through the shared records.
template <typename Record>
std::vector<Record*> Snapshot(const EntityList<Record>& list) {
  std::vector<Record*> records;
  records.reserve(list.size());
  for (const auto& record : list) {
    records.push_back(record.get());
  }
  return records;
}

bool Overlaps(double dx, double dy, int radius) {
  // Strict, so circles that only touch do not count: at radius 28 and distance 28, 784 > 784 is
  // false.
  return static_cast<double>(radius * radius) > dx * dx + dy * dy;
}

}  // namespace

void CheckShotHits() {
  const std::vector<Enemy*> enemies = Snapshot(enemyList);
  const std::vector<Shot*> shots = Snapshot(shotList);
  for (Enemy* enemy : enemies) {
    for (Shot* shot : shots) {
      // Checked for every pair because a hit changes the flags mid-pass: a spent shot reaches no
      // second enemy, and a broken enemy stops no more shots.
      if (!enemy->alive || !shot->alive || enemy->kind == Bullet) {
        continue;
      }
      // A Chaser's radius grows as it loses hp, so it is taken afresh for every shot.
      const int radius = EnemyHitRadius(*enemy) + ShotRadius;
      if (!Overlaps(enemy->x - shot->x, enemy->y - shot->y, radius)) {
        continue;
      }
      if (enemy->kind == Chaser) {
        enemy->vx += PlayCos(shot->angle);
        enemy->vy += PlaySin(shot->angle);
      }
      shot->alive = false;
      DamageEnemy(*enemy);
    }
  }
}

// The enemy is left unchanged; HitShip runs once for each enemy in contact.
void CheckShipEnemy(const Enemy& enemy) {
  if (!enemy.alive) {
    return;
  }
  const PlayerShip& ship = *playerShip;
  const int radius = EnemyHitRadius(enemy) + ShipRadius;
  if (Overlaps(enemy.x - static_cast<double>(ship.x), enemy.y - static_cast<double>(ship.y),
               radius)) {
    HitShip();
  }
}

void CheckShipHits() {
  for (const Enemy* enemy : Snapshot(enemyList)) {
    CheckShipEnemy(*enemy);
  }
}

void CheckItemPickups() {
  PlayerShip& ship = *playerShip;
  for (PowerItem* item : Snapshot(powerItemList)) {
    if (!item->alive) {
      continue;
    }
    const double dx = item->x - static_cast<double>(ship.x);
    const double dy = item->y - static_cast<double>(ship.y);
    if (dx * dx + dy * dy < ItemPickupDistanceSquared) {
      PlaySoundMem(itemSound, DX_PLAYTYPE_BACK, TRUE);
      // At full power the item is still used up and heard; only the power stays at 3.
      if (ship.power < MaxPower) {
        ship.power += 1;
      }
      item->alive = false;
    }
  }
}
