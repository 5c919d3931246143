/*
 * Drives the contact passes on hand-placed enemies, shots and items, with the ship at 320, 240,
 * and reads the outcome from alive flags, hp, life, power and score. The boundary tables put cases
 * just inside a radius sum and exactly on it, so a change from strict to inclusive comparison
 * fails. Two tests run several passes in a row to fix their combined effect.
 */
#include "rules/collisions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "audio/audio_setup.h"
#include "effects/power_items.h"
#include "kit/kit.h"
#include "player/shots.h"
#include "rules/damage.h"
#include "testsupport/play_fixture.h"
#include "testsupport/seeds.h"

namespace {

using testsupport::PlayFixture;
using testsupport::SpawnTestEnemy;

class CollisionTest : public PlayFixture {};

// The other party sits dx, dy from the enemy's centre.
struct ContactCase {
  const char* name;
  int32_t kind;
  int32_t hp;
  double dx, dy;
  bool touches;
};

// The enemy radii behind the cases are 20 for a Gunner, 8 for a Chaser at 20 hp, 92 for one at 1
// hp and 80 for a Cruiser. The worn Chaser's offset of 60, 80 is exactly 92 + 8 = 100 away, so the
// shot misses.
TEST_F(CollisionTest, AShotHitsWhenStrictlyInsideTheEnemyRadiusPlusEight) {
  const ContactCase cases[] = {
      {"Gunner just inside", Gunner, 10, 27.9, 0.0, true},
      {"Gunner on the circle", Gunner, 10, 0.0, -28.0, false},
      {"full Chaser just inside", Chaser, 20, 0.0, 15.9, true},
      {"full Chaser on the circle", Chaser, 20, -16.0, 0.0, false},
      {"worn Chaser just inside", Chaser, 1, -99.9, 0.0, true},
      {"worn Chaser on the circle", Chaser, 1, 60.0, 80.0, false},
      {"Cruiser just inside", Cruiser, 80, 0.0, -87.9, true},
      {"Cruiser on the circle", Cruiser, 80, 88.0, 0.0, false},
  };
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied so that leftovers of earlier cases cannot take the shot, and front() is this case's
    // own.
    enemyList.clear();
    shotList.clear();
    Enemy& enemy = SpawnTestEnemy(c.kind, 300.0, 200.0, c.hp);
    SpawnShot(300.0 + c.dx, 200.0 + c.dy, 0.0);
    CheckShotHits();
    EXPECT_EQ(shotList.front()->alive, !c.touches);
    EXPECT_EQ(enemy.hp, c.touches ? c.hp - 1 : c.hp);
  }
}

TEST_F(CollisionTest, ShotsPassThroughEnemyBulletsWithoutHarmingThem) {
  Enemy& bullet = SpawnTestEnemy(Bullet, 300.0, 200.0, 1);
  SpawnShot(300.0, 200.0, 0.0);
  CheckShotHits();
  EXPECT_TRUE(shotList.front()->alive);
  EXPECT_TRUE(bullet.alive);
  EXPECT_EQ(bullet.hp, 1);
  EXPECT_FALSE(bullet.hitFlash);
}

TEST_F(CollisionTest, AShotPushesAChaserAlongItsFlightBeforeDamagingIt) {
  Enemy& chaser = SpawnTestEnemy(Chaser, 300.0, 200.0, 20);
  chaser.vx = 0.5;
  chaser.vy = -0.25;
  Enemy& gunner = SpawnTestEnemy(Gunner, 100.0, 100.0, 10);
  gunner.vx = 0.5;
  SpawnShot(300.0, 200.0, 0.0);
  SpawnShot(300.0, 200.0, std::numbers::pi / 2);
  SpawnShot(100.0, 100.0, 0.0);
  CheckShotHits();
  // Angle 0 adds 1 to vx and a quarter turn adds 1 to vy. The cosine of pi / 2 is not exactly zero
  // in floating point, so it stays in the sum.
  EXPECT_DOUBLE_EQ(chaser.vx, 0.5 + 1.0 + std::cos(std::numbers::pi / 2));
  EXPECT_DOUBLE_EQ(chaser.vy, -0.25 + 0.0 + 1.0);
  EXPECT_EQ(chaser.hp, 18);
  EXPECT_EQ(gunner.vx, 0.5) << "only a Chaser is pushed";
  EXPECT_EQ(gunner.hp, 9);
}

TEST_F(CollisionTest, AShotHitsOnlyTheFirstEnemyAndSeveralShotsCanHitOne) {
  Enemy& first = SpawnTestEnemy(Gunner, 300.0, 200.0, 10);
  Enemy& second = SpawnTestEnemy(Gunner, 305.0, 200.0, 10);
  // Each shot is in reach of both Gunners, 2 and 3 pixels away. The enemy spawned first is checked
  // against every shot first, so it goes from 10 hp to 7.
  for (int i = 0; i < 3; ++i) SpawnShot(302.0, 200.0, 0.0);
  CheckShotHits();
  EXPECT_EQ(first.hp, 7);
  EXPECT_EQ(second.hp, 10);
  for (const auto& shot : shotList) EXPECT_FALSE(shot->alive);
}

TEST_F(CollisionTest, TheSecondShotOnAFinishedEnemyFliesOn) {
  Enemy& enemy = SpawnTestEnemy(Gunner, 300.0, 200.0, 1);
  SpawnShot(300.0, 200.0, 0.0);
  SpawnShot(301.0, 200.0, 0.0);
  // The first shot takes the last hp; the second then finds the enemy no longer alive and is kept,
  // and the 100 points are added once.
  CheckShotHits();
  EXPECT_FALSE(enemy.alive);
  EXPECT_EQ(enemy.hp, 0);
  EXPECT_FALSE(shotList.front()->alive);
  EXPECT_TRUE(shotList.back()->alive);
  EXPECT_EQ(score, 100);
}

TEST_F(CollisionTest, EnemiesAndBulletsTouchTheShipStrictlyInsideTheirRadiusPlusTwelve) {
  const ContactCase cases[] = {
      {"Gunner just inside", Gunner, 10, 0.0, 31.9, true},
      {"Gunner on the circle", Gunner, 10, -32.0, 0.0, false},
      {"bullet just inside", Bullet, 1, 15.9, 0.0, true},
      {"bullet on the circle", Bullet, 1, 0.0, -16.0, false},
      {"worn Chaser just inside", Chaser, 1, -103.9, 0.0, true},
      {"worn Chaser on the circle", Chaser, 1, 0.0, 104.0, false},
  };
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(c.name);
    enemyList.clear();
    // Starts again at life 3, so a hit in the case before does not carry over.
    ship = InitialShip();
    Enemy& enemy = SpawnTestEnemy(c.kind, 320.0 + c.dx, 240.0 + c.dy, c.hp);
    CheckShipHits();
    EXPECT_EQ(ship.life, c.touches ? 2 : 3);
    // The contact does nothing to the enemy: a bullet flies on.
    EXPECT_TRUE(enemy.alive);
    EXPECT_EQ(enemy.hp, c.hp);
  }
}

TEST_F(CollisionTest, AnEnemyDestroyedByAShotNoLongerTouchesTheShip) {
  SpawnTestEnemy(Gunner, 320.0, 240.0, 1);
  SpawnShot(320.0, 240.0, 0.0);
  // The Gunner sits right on the ship, so life would drop to 2 if this pass did not clear its
  // alive flag first.
  CheckShotHits();
  CheckShipHits();
  EXPECT_EQ(ship.life, 3);
}

// 27.9 squared is 778.41, below 784, while 28 squared equals it and misses. The last two cases
// show that a ship at full power or dying still takes the item.
TEST_F(CollisionTest, ItemsAreCollectedStrictlyCloserThan28PixelsAtAnyPower) {
  struct PickupCase {
    const char* name;
    double dx, dy;
    int32_t power;
    int32_t life;
    bool collected;
    int32_t powerAfter;
  };
  const PickupCase cases[] = {
      {"just inside", 0.0, -27.9, 1, 3, true, 2},
      {"on the circle", 28.0, 0.0, 1, 3, false, 1},
      {"also on the circle", 0.0, 28.0, 1, 3, false, 1},
      {"at full power", 6.0, 8.0, 3, 3, true, 3},
      {"while dying", 0.0, 0.0, 2, LifeDying, true, 3},
  };
  for (const PickupCase& c : cases) {
    SCOPED_TRACE(c.name);
    powerItemList.clear();
    ship.power = c.power;
    ship.life = c.life;
    SpawnPowerItem(320.0 + c.dx, 240.0 + c.dy, 0.5, 0.5);
    const int64_t plays = PlaysOf(itemSound, [] { CheckItemPickups(); });
    EXPECT_EQ(powerItemList.front()->alive, !c.collected);
    EXPECT_EQ(plays, c.collected ? 1 : 0);
    EXPECT_EQ(ship.power, c.powerAfter);
  }
}

TEST_F(CollisionTest, AnItemDroppedByAKillCanBeCollectedInTheSameFrame) {
  // A seed whose first draw drops an item.
  SRand(testsupport::SeedWhoseFirstDraw(100, [](int draw) { return draw < 20; }));
  SpawnTestEnemy(Gunner, 330.0, 240.0, 1);
  SpawnShot(330.0, 240.0, 0.0);
  CheckShotHits();
  ASSERT_EQ(powerItemList.size(), 1u);
  CheckShipHits();
  // The item lies where the Gunner was, 10 pixels from the ship. This pass takes its snapshot when
  // called, so it sees the item that the shot pass appended.
  CheckItemPickups();
  EXPECT_FALSE(powerItemList.front()->alive);
  EXPECT_EQ(ship.power, 2);
  EXPECT_EQ(ship.life, 3);
}

}  // namespace
