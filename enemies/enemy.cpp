#include "enemies/enemy.h"

#include <memory>

EntityList<Enemy> enemyList;

int32_t EnemyFullHp(int32_t kind) {
  switch (kind) {
    case Gunner:
      return 10;
    case Chaser:
      return 20;
    case Burster:
      return 30;
    case Cruiser:
      return 80;
    case Bullet:
      return 1;
    case Spider:
      return 40;
    default:
      return 0;
  }
}

int EnemyHitRadius(const Enemy& enemy) {
  switch (enemy.kind) {
    case Gunner:
      return 20;
    case Chaser:
      // A worn-down Chaser swells: 8 at full health, 92 at its last hit point.
      return 8 + (20 - enemy.hp) * 84 / 19;
    case Burster:
      return 32;
    case Cruiser:
      return 80;
    case Bullet:
      return 4;
    case Spider:
      return 40;
    default:
      return 0;
  }
}

Enemy& SpawnEnemy(int32_t kind, double x, double y, double heading) {
  auto enemy = std::make_unique<Enemy>();
  enemy->x = x;
  enemy->y = y;
  enemy->vx = 0.0;
  enemy->vy = 0.0;
  enemy->kind = kind;
  enemy->alive = true;
  enemy->heading = heading;
  enemy->frameTimer = 0;
  enemy->hp = EnemyFullHp(kind);
  enemy->hitFlash = false;
  Enemy& made = *enemy;
  enemyList.push_back(std::move(enemy));
  return made;
}

void UpdateEnemies() {
  // end() is read afresh on every step, so bullets fired during the walk are
  // reached before it ends and take their first step in the frame they appear.
  for (auto it = enemyList.begin(); it != enemyList.end();) {
    UpdateEnemy(**it);
    if ((*it)->alive) {
      ++it;
    } else {
      it = enemyList.erase(it);
    }
  }
}

void ClearEnemies() { enemyList.clear(); }
