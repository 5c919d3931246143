// The enemy record, the six kinds, and the update pass.
#pragma once

#include <cstdint>

#include "world/entity_list.h"

enum EnemyKind : int32_t {
  Gunner = 0,
  Chaser = 1,
  Burster = 2,
  Cruiser = 3,
  Bullet = 4,
  Spider = 5,
};
inline constexpr int32_t EnemyKindCount = 6;

struct Enemy {
  double x;
  double y;
  double vx;
  double vy;
  int32_t kind;
  bool alive;
  double heading;
  int32_t frameTimer;
  int32_t hp;
  bool hitFlash;
};

// Enemies and enemy bullets, in creation order.
extern EntityList<Enemy> enemyList;

// Hit points a kind starts with.
int32_t EnemyFullHp(int32_t kind);
int EnemyHitRadius(const Enemy& enemy);

// Appends a new record of the kind, at rest, with its full hit points.
Enemy& SpawnEnemy(int32_t kind, double x, double y, double heading);
void UpdateEnemies();
void UpdateEnemy(Enemy& enemy);
void ClearEnemies();
