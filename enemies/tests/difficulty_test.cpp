// The difficulty curve and what enemy fire takes from it.
#include "enemies/difficulty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/progress.h"
#include "kit/kit.h"
#include "player/ship.h"
#include "testsupport/seeds.h"

namespace {

// A seed whose first GetRand(100) gives the wanted draw.
int SeedForFirstDraw(int draw) {
  // Searching for a seed lets a test force either end of the range, 0 or 100, without knowing how
  // the generator works.
  return testsupport::SeedWhoseFirstDraw(100, [draw](int first) { return first == draw; });
}

// Points the global progress record at one owned by the fixture, so a test sets the level by
// writing to it. The pointer is cleared afterwards because the record dies with the fixture.
class DifficultyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gameProgress = &progress;
    enemyList.clear();
  }
  void TearDown() override {
    enemyList.clear();
    gameProgress = nullptr;
  }

  Progress progress{1, 0};
};

// Expected results for one level. Speed and spread are rounded to four decimals and compared
// within 1e-4, while the difficulty is given in full.
struct LevelValues {
  int32_t level;
  double difficulty;
  int firePeriod;
  double fastestSpeed;  // with a speed draw of 100
  double widestSpread;  // with a spread draw of 100
};

// At level 101, for example, the difficulty of 0.4142 gives a period of 180 / 1.4142 = 127.3, cut
// to 127, a top speed of 5 + 5 x 0.4142 = 7.0711 and a spread of 0.2071.
const LevelValues levelTable[] = {
    {1, 0.0, 180, 5.0, 0.0},
    {2, 0.006886446645750555, 178, 5.0344, 0.0034},
    {37, 0.20139110077857514, 149, 6.0070, 0.1007},
    {101, 0.41421356237309515, 127, 7.0711, 0.2071},
    {212, 0.6004266878952393, 112, 8.0021, 0.3002},
    {559, 0.8000341982645884, 99, 9.0002, 0.4000},
};

TEST_F(DifficultyTest, CurveAndFirePeriodFollowTheLevel) {
  for (const LevelValues& row : levelTable) {
    progress.level = row.level;
    EXPECT_DOUBLE_EQ(Difficulty(), row.difficulty) << "level " << row.level;
    EXPECT_EQ(EnemyFirePeriod(), row.firePeriod) << "level " << row.level;
  }
  progress.level = 1;
  // At level 1 the divisor 0.01 + 0.99 comes to 1, so the exponent is 0 and the power exactly 1.
  EXPECT_EQ(Difficulty(), 0.0);  // exactly, not merely close
  progress.level = 101;
  EXPECT_NEAR(Difficulty(), std::sqrt(2.0) - 1.0, 1e-15);
}

// As the difficulty nears 1, the period nears 90 from above. Truncation shows 90 as soon as the
// quotient falls below 91, which first happens at level 6174.
TEST_F(DifficultyTest, CurveStaysBelowOneAndPeriodReachesNinety) {
  progress.level = 6173;
  EXPECT_EQ(EnemyFirePeriod(), 91);
  progress.level = 6174;
  EXPECT_EQ(EnemyFirePeriod(), 90);
  progress.level = 1000000;
  EXPECT_LT(Difficulty(), 1.0);
  EXPECT_EQ(EnemyFirePeriod(), 90);
}

TEST_F(DifficultyTest, BulletSpeedRunsFromFiveToFivePlusFiveD) {
  const int slowest = SeedForFirstDraw(0);
  const int fastest = SeedForFirstDraw(100);
  for (const LevelValues& row : levelTable) {
    progress.level = row.level;
    SRand(slowest);
    // A draw of 0 cancels the difficulty term, so the speed is exactly 5 at every level.
    EXPECT_EQ(EnemyBulletSpeed(), 5.0) << "level " << row.level;
    SRand(fastest);
    EXPECT_NEAR(EnemyBulletSpeed(), row.fastestSpeed, 1e-4) << "level " << row.level;
  }
  progress.level = 101;
  SRand(fastest);
  EXPECT_NEAR(EnemyBulletSpeed(), 5.0 + 5.0 * (std::sqrt(2.0) - 1.0), 1e-12);
}

TEST_F(DifficultyTest, SpreadTurnsABulletClockwiseByUpToHalfTheDifficulty) {
  const int straight = SeedForFirstDraw(0);
  const int widest = SeedForFirstDraw(100);
  for (const LevelValues& row : levelTable) {
    progress.level = row.level;
    enemyList.clear();
    // Seeding just before each call makes the spread the first draw taken from the seed.
    SRand(straight);
    SpawnEnemyBullet(10.0, 20.0, 1.0, 6.0);
    SRand(widest);
    SpawnEnemyBullet(10.0, 20.0, 1.0, 6.0);
    ASSERT_EQ(enemyList.size(), 2u);
    const Enemy& plain = *enemyList.front();
    const Enemy& turned = *enemyList.back();
    EXPECT_EQ(plain.heading, 1.0);
    EXPECT_NEAR(turned.heading - 1.0, row.widestSpread, 1e-4) << "level " << row.level;
    EXPECT_NEAR(turned.heading - 1.0, row.difficulty / 2.0, 1e-15) << "level " << row.level;
    for (const Enemy* bullet : {&plain, &turned}) {
      EXPECT_EQ(bullet->kind, Bullet);
      EXPECT_EQ(bullet->hp, 1);
      EXPECT_TRUE(bullet->alive);
      EXPECT_EQ(bullet->x, 10.0);
      EXPECT_EQ(bullet->y, 20.0);
      // The velocity must follow the heading after the spread, not the one asked for.
      EXPECT_EQ(bullet->vx, std::cos(bullet->heading) * 6.0);
      EXPECT_EQ(bullet->vy, std::sin(bullet->heading) * 6.0);
    }
  }
}

TEST_F(DifficultyTest, GunnerVolleyDrawsOneSpeedThenASpreadPerBullet) {
  PlayerShip ship{320.0f, 240.0f, 0.0f, 0.0f, 0, 3, 0, 1};
  playerShip = &ship;
  progress.level = 559;
  const double difficulty = Difficulty();
  SRand(77);
  std::vector<int> draws;
  // Records four draws, then the same seed is set again so that the volley receives the same four:
  // the first for the speed, the others for the spreads. Taking them in another order would fail
  // the checks below.
  for (int i = 0; i < 4; ++i) draws.push_back(GetRand(100));
  SRand(77);
  SpawnEnemy(Gunner, 320.0, 100.0, 1.5707963267948966);  // already facing the ship
  // Sets the timer to the firing frame, 99 / 2 = 49 at this level, so a single update fires the
  // volley.
  enemyList.front()->frameTimer = EnemyFirePeriod() / 2;
  UpdateEnemies();
  // The Gunner stays in front with its three bullets behind it. They already take a step in this
  // pass, so the checks use velocity and heading instead of position.
  ASSERT_EQ(enemyList.size(), 4u);
  const double speed = draws[0] * difficulty * 5.0 / 100.0 + 5.0;
  const double aims[] = {1.5707963267948966 - 0.7853981633974483, 1.5707963267948966,
                         1.5707963267948966 + 0.7853981633974483};
  auto bullet = std::next(enemyList.begin());
  for (int i = 0; i < 3; ++i, ++bullet) {
    EXPECT_NEAR(std::hypot((*bullet)->vx, (*bullet)->vy), speed, 1e-12) << "bullet " << i;
    EXPECT_NEAR((*bullet)->heading - aims[i], draws[i + 1] * difficulty / 2.0 / 100.0, 1e-12)
        << "bullet " << i;
  }
  playerShip = nullptr;
}

}  // namespace
