// The six kinds driven through the update pass, with the draw pass as their clock.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "enemies/difficulty.h"
#include "enemies/enemy.h"
#include "enemies/enemy_drawing.h"
#include "enemies/tests/enemy_fixture.h"

namespace {

// Runs enemies through the update pass and compares their position, velocity, heading and place in
// the list with values worked out by hand. Tests that depend on timing call PlayFrame, because the
// draw pass after the update is what advances frameTimer; tests that call UpdateEnemies alone hold
// that clock still. A fresh enemy therefore sees a timer of n - 1 in the update of frame n. The
// fixture puts the ship at (320, 240), sets level 1 and empties the shared enemyList before each
// test, and tests that send several cases through the list clear it between them.
constexpr double Pi = std::numbers::pi;

class EnemyBehaviourTest : public EnemyFixture {};

// The Chaser's radii lie on a straight line from 8 at 20 hit points to 92 at 1, with the fraction
// dropped: at 15 it is 8 + 5 * 84 / 19 = 30.1, so 30. Numbers outside the six kinds, such as 7 and
// -1, give 0.
TEST(EnemyHitRadiusTest, GivesEachKindItsBodyAndSwellsAWornChaser) {
  struct Case {
    int32_t kind;
    int32_t hp;
    int radius;
  };
  const Case cases[] = {{Gunner, 10, 20},  {Chaser, 20, 8}, {Chaser, 19, 12}, {Chaser, 15, 30},
                        {Chaser, 10, 52},  {Chaser, 5, 74}, {Chaser, 1, 92},  {Burster, 30, 32},
                        {Cruiser, 80, 80}, {Bullet, 1, 4},  {Spider, 40, 40}, {7, 1, 0},
                        {-1, 1, 0}};
  for (const Case& c : cases) {
    // The record is value-initialised and stays outside enemyList, so the radius has to follow
    // from kind and hp alone.
    Enemy enemy{};
    enemy.kind = c.kind;
    enemy.hp = c.hp;
    EXPECT_EQ(EnemyHitRadius(enemy), c.radius) << "kind " << c.kind << " hp " << c.hp;
  }
}

TEST_F(EnemyBehaviourTest, SpawnedEnemyStartsAtRestWithItsKindsHitPoints) {
  const int32_t kinds[] = {Gunner, Chaser, Burster, Cruiser, Spider};
  const int32_t hitPoints[] = {10, 20, 30, 80, 40};
  // A different x for each spawn lets the loop below also prove that new enemies are appended in
  // call order.
  for (int i = 0; i < 5; ++i) SpawnEnemy(kinds[i], 10.0 * i, 20.0, 0.5);
  // Fatal on a mismatch, because the loop below indexes the five-entry tables once per list entry.
  ASSERT_EQ(enemyList.size(), 5u);
  int i = 0;
  for (const auto& enemy : enemyList) {
    EXPECT_EQ(enemy->kind, kinds[i]);
    EXPECT_EQ(enemy->hp, hitPoints[i]);
    EXPECT_EQ(enemy->x, 10.0 * i);
    EXPECT_EQ(enemy->heading, 0.5);
    EXPECT_EQ(enemy->vx, 0.0);
    EXPECT_EQ(enemy->vy, 0.0);
    EXPECT_TRUE(enemy->alive);
    EXPECT_FALSE(enemy->hitFlash);
    EXPECT_EQ(enemy->frameTimer, 0);
    ++i;
  }
}

// The clock starts at 0, so the 91st update is the first to see 90, half of level 1's period of
// 180. Later volleys come at 270 and 450, which are frames 271 and 451.
TEST_F(EnemyBehaviourTest, GunnerFiresInIts91stUpdateAtLevelOneThenEvery180) {
  SpawnEnemy(Gunner, 100.0, 100.0, 0.0);
  // The list holds pointers, so this reference stays good while volleys are appended behind the
  // Gunner.
  const Enemy& gunner = *enemyList.front();
  std::vector<int> volleyFrames;
  for (int frame = 1; frame <= 460; ++frame) {
    // The position is taken before the frame and the heading is read after it: a volley is
    // expected after the Gunner's turn but before its move.
    const double xBefore = gunner.x;
    const double yBefore = gunner.y;
    PlayFrame();
    std::vector<const Enemy*> fresh = BulletsFiredThisFrame();
    if (fresh.empty()) continue;
    volleyFrames.push_back(frame);
    ASSERT_EQ(fresh.size(), 3u);
    // At level 1 there is no spread: 45 degrees apart, the middle one along
    // the Gunner's heading, all at speed 5 from where the Gunner stood.
    EXPECT_DOUBLE_EQ(fresh[0]->heading, gunner.heading - Pi / 4);
    EXPECT_DOUBLE_EQ(fresh[1]->heading, gunner.heading);
    EXPECT_DOUBLE_EQ(fresh[2]->heading, gunner.heading + Pi / 4);
    for (const Enemy* bullet : fresh) {
      EXPECT_NEAR(std::hypot(bullet->vx, bullet->vy), 5.0, 1e-12);
      // A new bullet is moved once in the same pass that creates it, so it is already one velocity
      // step from the muzzle.
      EXPECT_DOUBLE_EQ(bullet->x, xBefore + bullet->vx);
      EXPECT_DOUBLE_EQ(bullet->y, yBefore + bullet->vy);
    }
  }
  EXPECT_EQ(volleyFrames, (std::vector<int>{91, 271, 451}));
}

// The ship is a quarter turn away, far more than one step, so the heading goes from 0 to 0.1. The
// move must use the new heading; with the old one y would stay at 100.
TEST_F(EnemyBehaviourTest, GunnerMovesThreePixelsAlongItsTurnedHeading) {
  ship.x = 100.0f;
  ship.y = 400.0f;  // straight below: direction pi/2
  SpawnEnemy(Gunner, 100.0, 100.0, 0.0);
  Enemy& gunner = *enemyList.front();
  UpdateEnemies();
  EXPECT_DOUBLE_EQ(gunner.heading, 0.1);
  EXPECT_DOUBLE_EQ(gunner.x, 100.0 + std::cos(0.1) * 3.0);
  EXPECT_DOUBLE_EQ(gunner.y, 100.0 + std::sin(0.1) * 3.0);
}

// Within 0.1 of the ship's direction the heading becomes that direction; otherwise it steps 0.1.
// From Pi + 0.2 the shorter way is upward, to Pi + 0.3, while exactly Pi goes down. A heading of 2
// * Pi + 0.05 counts as 0.05 away and snaps to 0, not to 2 * Pi.
TEST_F(EnemyBehaviourTest, HomingTurnSnapsOntoTheShipOrStepsATenthByTheShorterWay) {
  // The ship lies straight to the right of the enemy: direction 0.
  struct Case {
    int32_t kind;
    double heading;
    double after;
  };
  const Case cases[] = {
      {Gunner, 0.05, 0.0},          {Gunner, -0.05, 0.0},         {Gunner, 0.0, 0.0},
      {Spider, 0.05, 0.0},          {Spider, -0.08, 0.0},         {Gunner, 0.5, 0.4},
      {Gunner, -0.5, -0.4},         {Gunner, Pi, Pi - 0.1},       {Spider, Pi + 0.2, Pi + 0.3},
      {Gunner, 2 * Pi + 0.05, 0.0}, {Spider, Pi - 0.2, Pi - 0.3},
  };
  for (const Case& c : cases) {
    enemyList.clear();
    SpawnEnemy(c.kind, 100.0, 240.0, c.heading);
    UpdateEnemies();
    EXPECT_NEAR(enemyList.front()->heading, c.after, 1e-12)
        << "kind " << c.kind << " from " << c.heading;
  }
}

// Starting exactly opposite the ship, both ways round are equally long, so this guards against
// turning back and forth. Twenty steps add up to 2.0, less than Pi, so the final snap is not
// reached and each step must be a full 0.1 in the same direction.
TEST_F(EnemyBehaviourTest, FacingAwayTurnsOneTenthPerFrameUntilItFacesTheShip) {
  SpawnEnemy(Spider, 100.0, 240.0, Pi);
  Enemy& spider = *enemyList.front();
  double previous = spider.heading;
  for (int frame = 1; frame <= 20; ++frame) {
    UpdateEnemies();
    EXPECT_NEAR(previous - spider.heading, 0.1, 1e-12) << "frame " << frame;
    previous = spider.heading;
  }
}

// With both offsets zero the direction is expected to be 0, as atan2(0, 0) gives. The Burster
// takes it at once from 1.0 and dashes along x at 4, while the Gunner gets there because 0.05 is
// within its snap range.
TEST_F(EnemyBehaviourTest, ShipAtTheEnemysCentreGivesDirectionZero) {
  SpawnEnemy(Burster, 320.0, 240.0, 1.0);
  SpawnEnemy(Gunner, 320.0, 240.0, 0.05);
  UpdateEnemies();
  const Enemy& burster = *enemyList.front();
  const Enemy& gunner = *enemyList.back();
  EXPECT_EQ(burster.heading, 0.0);
  EXPECT_EQ(burster.vx, 4.0);
  EXPECT_EQ(burster.vy, 0.0);
  EXPECT_EQ(gunner.heading, 0.0);
}

// Exact comparisons work because the ship is on the same row, which leaves nothing to pull along
// y. The Chaser covers 77.5 pixels in 30 frames and 50 in the next ten, ending at about 227.5, so
// it does not pass the ship and reverse its pull.
TEST_F(EnemyBehaviourTest, ChaserOnTheShipsRowGainsSpeedAlongXOnlyUpToExactlyFive) {
  SpawnEnemy(Chaser, 100.0, 240.0, 0.0);
  const Enemy& chaser = *enemyList.front();
  for (int frame = 1; frame <= 40; ++frame) {
    const double vxBefore = chaser.vx;
    const double xBefore = chaser.x;
    PlayFrame();
    EXPECT_EQ(chaser.vy, 0.0) << "frame " << frame;
    EXPECT_EQ(chaser.y, 240.0) << "frame " << frame;
    EXPECT_EQ(chaser.heading, 0.0) << "frame " << frame;
    if (frame <= 30) {
      // 30 steps of 1/6 come to 5, which is not yet above the cap.
      EXPECT_EQ(chaser.vx, vxBefore + 1.0 / 6.0) << "frame " << frame;
    } else {
      // The 31st step would give about 5.17 and is cut back to exactly 5; the position must then
      // use the cut speed.
      EXPECT_EQ(chaser.vx, 5.0) << "frame " << frame;
      EXPECT_EQ(chaser.x, xBefore + 5.0) << "frame " << frame;
    }
  }
}

// The cap applies to the length of the velocity, not to each axis, so both components settle near
// 3.54. The heading ends at Pi / 4 although the ship lies at atan2(140, 220), about 0.57: x and y
// gain equally, whatever the two distances are.
TEST_F(EnemyBehaviourTest, ChaserIsHeldAtSpeedFiveAlongItsVelocity) {
  SpawnEnemy(Chaser, 100.0, 100.0, 0.0);
  const Enemy& chaser = *enemyList.front();
  for (int frame = 1; frame <= 40; ++frame) {
    UpdateEnemies();
    EXPECT_LE(std::hypot(chaser.vx, chaser.vy), 5.0 + 1e-12);
  }
  EXPECT_NEAR(std::hypot(chaser.vx, chaser.vy), 5.0, 1e-12);
  EXPECT_DOUBLE_EQ(chaser.heading, Pi / 4);
}

// Velocity carries over from one update to the next, so a push is worn down by the pull instead of
// being overwritten.
TEST_F(EnemyBehaviourTest, ChaserKeepsAKnockBackUntilItsOwnPullWinsItBack) {
  SpawnEnemy(Chaser, 100.0, 240.0, 0.0);
  Enemy& chaser = *enemyList.front();
  chaser.vx = -1.0;  // pushed away from the ship by a shot
  UpdateEnemies();
  EXPECT_DOUBLE_EQ(chaser.vx, -1.0 + 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(chaser.x, 100.0 - 1.0 + 1.0 / 6.0);
  // A sixth a frame back toward the ship: still drifting away for five more
  // frames, at rest on the sixth, closing in from the seventh.
  double previousX = chaser.x;
  for (int frame = 2; frame <= 8; ++frame) {
    UpdateEnemies();
    EXPECT_NEAR(chaser.vx, -1.0 + frame / 6.0, 1e-12) << "frame " << frame;
    // Frame 6 is left out of both branches: the velocity is zero there but for rounding, which
    // could fall on either side.
    if (frame < 6) {
      EXPECT_LT(chaser.x, previousX) << "frame " << frame;
    } else if (frame > 6) {
      EXPECT_GT(chaser.x, previousX) << "frame " << frame;
    }
    previousX = chaser.x;
  }
}

// One cycle is 90 frames: 60 of dash, then 30 at rest with the ring in frame 76. The dash covers
// 60 * 4 = 240 of the 500 pixels to the ship, so the Burster stops well short of it.
TEST_F(EnemyBehaviourTest, BursterDashesStopsAndFiresItsRingAlongTheFirstHeading) {
  ship.x = 400.0f;
  ship.y = 500.0f;
  SpawnEnemy(Burster, 100.0, 100.0, 2.0);
  const Enemy& burster = *enemyList.front();
  const double aimed = std::atan2(400.0, 300.0);
  for (int frame = 1; frame <= 90; ++frame) {
    PlayFrame();
    std::vector<const Enemy*> fresh = BulletsFiredThisFrame();
    if (frame <= 60) {
      // The distance from the start equals 4 per frame only if the path is straight, so this also
      // shows that the dash does not curve.
      EXPECT_NEAR(std::hypot(burster.x - 100.0, burster.y - 100.0), 4.0 * frame, 1e-9);
      EXPECT_EQ(burster.heading, aimed);
    } else {
      EXPECT_EQ(burster.vx, 0.0);
      EXPECT_EQ(burster.vy, 0.0);
    }
    // Frame 76 is the update that sees a timer of 75, the middle of the rest.
    if (frame != 76) {
      EXPECT_TRUE(fresh.empty()) << "frame " << frame;
      continue;
    }
    ASSERT_EQ(fresh.size(), 5u);
    EXPECT_EQ(fresh[0]->heading, aimed);
    for (size_t i = 0; i < fresh.size(); ++i) {
      EXPECT_NEAR(fresh[i]->heading, aimed + i * 2 * Pi / 5, 1e-12);
      EXPECT_NEAR(std::hypot(fresh[i]->vx, fresh[i]->vy), 5.0, 1e-12);
    }
  }
  // The next cycle aims anew and moves off again.
  const double xBefore = burster.x;
  PlayFrame();
  EXPECT_NE(burster.x, xBefore);
}

// Most cases come in pairs on either side of a step, such as 36 and 37 for the sixth bullet.
// Eighty frames take in the ring of frame 76 and end before the next cycle starts, so the total is
// the size of one ring.
TEST_F(EnemyBehaviourTest, BursterRingGrowsWithTheLevel) {
  struct Case {
    int32_t level;
    size_t ringSize;
  };
  const Case cases[] = {{1, 5},   {36, 5},  {37, 6},  {95, 6},  {96, 7},
                        {101, 7}, {211, 7}, {212, 8}, {558, 8}, {559, 9}};
  for (const Case& c : cases) {
    enemyList.clear();
    // The enemies read the level through gameProgress, which points at this member.
    progress.level = c.level;
    SpawnEnemy(Burster, 100.0, 100.0, 0.0);
    size_t fired = 0;
    for (int frame = 1; frame <= 80; ++frame) {
      PlayFrame();
      fired += BulletsFiredThisFrame().size();
    }
    EXPECT_EQ(fired, c.ringSize) << "level " << c.level;
  }
}

// A shot falls on multiples of the level's interval from 75 up to the cycle's end at 150. The
// interval is 15 at level 1, 10 at level 101 and 8 at level 559, where the first multiple not
// below 75 is 80 and the last is 144.
TEST_F(EnemyBehaviourTest, SpiderFiresSinglesInTheSecondHalfOfEachCycle) {
  struct Case {
    int32_t level;
    std::vector<int> timers;  // frameTimer values at which it fires
  };
  const Case cases[] = {
      {1, {75, 90, 105, 120, 135}},
      {101, {80, 90, 100, 110, 120, 130, 140}},
      {559, {80, 88, 96, 104, 112, 120, 128, 136, 144}},
  };
  for (const Case& c : cases) {
    enemyList.clear();
    progress.level = c.level;
    SpawnEnemy(Spider, 100.0, 100.0, 0.0);
    const Enemy& spider = *enemyList.front();
    std::vector<int> expectedFrames;
    // A timer of 75 is seen by the update of frame 76; the second loop repeats the pattern one
    // cycle of 150 later.
    for (int timer : c.timers) expectedFrames.push_back(timer + 1);
    for (int timer : c.timers) expectedFrames.push_back(timer + 151);
    std::vector<int> firedFrames;
    for (int frame = 1; frame <= 300; ++frame) {
      PlayFrame();
      std::vector<const Enemy*> fresh = BulletsFiredThisFrame();
      if (fresh.empty()) continue;
      firedFrames.push_back(frame);
      ASSERT_EQ(fresh.size(), 1u);
      // Fired from where the Spider stands after this frame's move.
      EXPECT_NEAR(fresh[0]->x - fresh[0]->vx, spider.x, 1e-9);
      EXPECT_NEAR(fresh[0]->y - fresh[0]->vy, spider.y, 1e-9);
    }
    EXPECT_EQ(firedFrames, expectedFrames) << "level " << c.level;
  }
}

// The edge itself still counts as inside, and the test is made after the move. A Cruiser moves
// 2.5, so 733.5 lands on 736 and stays while 734 lands on 736.5 and goes. A bullet here moves 5,
// so 735 lands on 740 and stays while 735.5 goes.
TEST_F(EnemyBehaviourTest, CruiserAndBulletLeaveOnlyBeyondTheirBoxes) {
  struct Case {
    const char* what;
    int32_t kind;
    double x;
    double y;
    double heading;
    bool stays;
  };
  const Case cases[] = {
      {"cruiser reaching 736", Cruiser, 733.5, 240.0, 0.0, true},
      {"cruiser beyond 736", Cruiser, 734.0, 240.0, 0.0, false},
      {"cruiser entering from the left edge", Cruiser, -96.0, 240.0, 0.0, true},
      {"cruiser entering from the top edge", Cruiser, 320.0, -96.0, Pi / 2, true},
      {"cruiser above -96", Cruiser, 320.0, -95.0, -Pi / 2, false},
      {"cruiser reaching 576", Cruiser, 320.0, 573.5, Pi / 2, true},
      {"bullet reaching 740", Bullet, 735.0, 240.0, 0.0, true},
      {"bullet beyond 740", Bullet, 735.5, 240.0, 0.0, false},
      {"bullet reaching y -100", Bullet, 320.0, -95.0, -Pi / 2, true},
      {"bullet beyond x -100", Bullet, -95.5, 240.0, Pi, false},
      {"bullet reaching y 580", Bullet, 320.0, 575.0, Pi / 2, true},
  };
  for (const Case& c : cases) {
    enemyList.clear();
    if (c.kind == Bullet) {
      SpawnEnemyBullet(c.x, c.y, c.heading, 5.0);
    } else {
      SpawnEnemy(c.kind, c.x, c.y, c.heading);
    }
    UpdateEnemies();
    EXPECT_EQ(enemyList.size(), c.stays ? 1u : 0u) << c.what;
  }
}

// The volley goes behind the Cruiser, and the pass that is still walking the list reaches it
// there. The bullets must not also be moved when fired, or they would be two steps away.
TEST_F(EnemyBehaviourTest, BulletFiredEarlyInTheListHasMovedOnceWhenThePassEnds) {
  SpawnEnemy(Gunner, 200.0, 200.0, 0.0);
  SpawnEnemy(Cruiser, 320.0, 100.0, 0.0);
  Enemy& gunner = *enemyList.front();
  gunner.frameTimer = 90;  // half of level 1's period: the volley is due
  UpdateEnemies();
  ASSERT_EQ(enemyList.size(), 5u);
  auto it = enemyList.begin();
  EXPECT_EQ((*it++)->kind, Gunner);
  EXPECT_EQ((*it++)->kind, Cruiser);
  for (; it != enemyList.end(); ++it) {
    const Enemy& bullet = **it;
    EXPECT_EQ(bullet.kind, Bullet);
    EXPECT_DOUBLE_EQ(bullet.x, 200.0 + bullet.vx);
    EXPECT_DOUBLE_EQ(bullet.y, 200.0 + bullet.vy);
  }
}

TEST_F(EnemyBehaviourTest, DeadRecordIsStillUpdatedOnceAndThenFreed) {
  SpawnEnemy(Cruiser, 100.0, 100.0, 0.0);
  SpawnEnemy(Gunner, 300.0, 100.0, 0.0);
  Enemy& cruiser = *enemyList.front();
  cruiser.alive = false;
  // This frees the Cruiser, so the reference above must not be used afterwards; the checks go
  // through the list instead.
  UpdateEnemies();
  ASSERT_EQ(enemyList.size(), 1u);
  EXPECT_EQ(enemyList.front()->kind, Gunner);
}

// A kind without behaviour gets 0 hit points yet stays in the list, so having no hit points does
// not by itself remove a record in this pass.
TEST_F(EnemyBehaviourTest, UnknownKindStandsStill) {
  SpawnEnemy(9, 100.0, 100.0, 0.3);
  UpdateEnemies();
  ASSERT_EQ(enemyList.size(), 1u);
  EXPECT_EQ(enemyList.front()->x, 100.0);
  EXPECT_EQ(enemyList.front()->y, 100.0);
  EXPECT_EQ(enemyList.front()->hp, 0);
}

}  // namespace
