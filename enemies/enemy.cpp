#include "enemies/enemy.h"

#include <memory>

#include "enemies/enemy_kinds.h"

EntityList<Enemy> enemyList;

int32_t EnemyFullHp(int32_t kind) {
  const EnemyKindRecord* record = EnemyKindOf(kind);
  return record != nullptr ? record->fullHp : 0;
}

int EnemyHitRadius(const Enemy& enemy) {
  const EnemyKindRecord* record = EnemyKindOf(enemy.kind);
  if (record == nullptr) return 0;
  if (record->wornHitRadius == record->hitRadius) return record->hitRadius;
  // A worn-down Chaser swells: 8 at full health, 92 at its last hit point, by
  // whole pixels in the order (lost hp × 84) / 19.
  return record->hitRadius + (record->fullHp - enemy.hp) *
                                 (record->wornHitRadius - record->hitRadius) / (record->fullHp - 1);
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

void UpdateEnemy(Enemy& enemy) {
  const EnemyKindRecord* record = EnemyKindOf(enemy.kind);
  if (record != nullptr) record->behave(enemy);
}

void ClearEnemies() { enemyList.clear(); }
