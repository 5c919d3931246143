#include "enemies/difficulty.h"

#include "enemies/enemy.h"
#include "enemies/progress.h"
#include "kit/kit.h"
#include "world/play_math.h"

// 0 at level 1, sqrt(2) - 1 at level 101, rising ever more slowly toward 1.
double Difficulty() {
  double level = static_cast<double>(gameProgress->level);
  return PlayPow(2.0, 1.0 - 1.0 / (level / 100.0 + 0.99)) - 1.0;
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
  Enemy& bullet = SpawnEnemy(Bullet, x, y, turned);
  bullet.vx = PlayCos(turned) * speed;
  bullet.vy = PlaySin(turned) * speed;
}
