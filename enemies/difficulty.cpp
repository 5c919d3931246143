#include "enemies/difficulty.h"

#include <cmath>
#include <memory>

#include "enemies/enemy.h"
#include "enemies/wave_script.h"
#include "kit/kit.h"

// 0 at level 1, sqrt(2) - 1 at level 101, rising ever more slowly toward 1.
double Difficulty() {
  double level = static_cast<double>(gameProgress->level);
  return std::pow(2.0, 1.0 - 1.0 / (level / 100.0 + 0.99)) - 1.0;
}

double EnemyBulletSpeed() {
  double difficulty = Difficulty();
  int draw = GetRand(100);
  return draw * difficulty * 5.0 / 100.0 + 5.0;
}

int EnemyFirePeriod() { return static_cast<int>(180.0 / (Difficulty() + 1.0)); }

void SpawnEnemyBullet(double x, double y, double heading, double speed) {
  double difficulty = Difficulty();
  int draw = GetRand(100);
  // The spread only ever turns a bullet clockwise, by up to half the difficulty.
  double turned = heading + draw * (difficulty - difficulty * 0.5) / 100.0;
  auto bullet = std::make_unique<Enemy>();
  bullet->x = x;
  bullet->y = y;
  bullet->vx = std::cos(turned) * speed;
  bullet->vy = std::sin(turned) * speed;
  bullet->kind = Bullet;
  bullet->alive = true;
  bullet->heading = turned;
  bullet->frameTimer = 0;
  bullet->hp = 1;
  bullet->hitFlash = false;
  enemyList.push_back(std::move(bullet));
}
