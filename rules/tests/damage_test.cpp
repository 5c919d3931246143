/*
 * Calls DamageEnemy directly and checks the sounds, score, explosions, drops and random draws of a
 * hit. Tests of the draws seed the generator, take the expected values by hand, seed it again the
 * same way and then damage an enemy; the next draw after that tells how many were used.
 */
#include "rules/damage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/audio_setup.h"
#include "effects/explosions.h"
#include "effects/power_items.h"
#include "kit/kit.h"
#include "testsupport/play_fixture.h"
#include "testsupport/seeds.h"

namespace {

using testsupport::PlayFixture;
using testsupport::SpawnTestEnemy;

class DamageTest : public PlayFixture {
 protected:
  // A seed after which the first GetRand(100) is `draw`.
  static int SeedWithFirstDraw(int draw) {
    return testsupport::SeedWhoseFirstDraw(100, [draw](int first) { return first == draw; });
  }
};

TEST_F(DamageTest, AGunnerTakesTenHitsEachFlashingAndSoundingTheLastDestroyingIt) {
  Enemy& gunner = SpawnTestEnemy(Gunner, 250.0, 150.0, 10);
  for (int hit = 1; hit <= 9; ++hit) {
    // Cleared each time, so that every hit must set it anew.
    gunner.hitFlash = false;
    // Only the sound given a valid handle is heard: the hit sound on odd
    // hits, the break sound (which must stay silent) on even ones.
    const bool listenForBreak = hit % 2 == 0;
    const int64_t plays =
        PlaysOf(listenForBreak ? breakSound : hitSound, [&] { DamageEnemy(gunner); });
    EXPECT_EQ(plays, listenForBreak ? 0 : 1) << "hit " << hit;
    EXPECT_TRUE(gunner.hitFlash);
    EXPECT_TRUE(gunner.alive);
    EXPECT_EQ(gunner.hp, 10 - hit);
  }
  EXPECT_EQ(score, 0);
  EXPECT_TRUE(explosionList.empty());

  gunner.hitFlash = false;
  const int64_t breaks = PlaysOf(breakSound, [&] { DamageEnemy(gunner); });
  EXPECT_EQ(breaks, 1);
  EXPECT_TRUE(gunner.hitFlash);
  EXPECT_FALSE(gunner.alive);
  EXPECT_EQ(score, 100);
  ASSERT_EQ(explosionList.size(), 1u);
  EXPECT_EQ(explosionList.front()->x, 250.0);
  EXPECT_EQ(explosionList.front()->y, 150.0);
  EXPECT_EQ(explosionList.front()->scale, 2.0);

  // The tenth hit above was heard only through the break sound, so a second Gunner with 1 hp shows
  // that a destroying hit also plays the hit sound.
  Enemy& another = SpawnTestEnemy(Gunner, 0.0, 0.0, 1);
  EXPECT_EQ(PlaysOf(hitSound, [&] { DamageEnemy(another); }), 1) << "the last hit sounds too";
}

TEST_F(DamageTest, EachKindAwardsItsPointsAndExplosionSize) {
  struct AwardCase {
    int32_t kind;
    int32_t points;
    double scale;
  };
  const AwardCase cases[] = {
      {Gunner, 100, 2.0},   {Chaser, 200, 1.0}, {Burster, 400, 3.0},
      {Cruiser, 5024, 5.0}, {Spider, 800, 4.0},
  };
  // A start other than zero shows that points are added, not assigned; the total ends at 7524.
  score = 1000;
  int32_t expectedScore = 1000;
  for (const AwardCase& c : cases) {
    SCOPED_TRACE(c.kind);
    explosionList.clear();
    Enemy& enemy = SpawnTestEnemy(c.kind, 40.0 + c.kind, 60.0, 1);
    DamageEnemy(enemy);
    expectedScore += c.points;
    EXPECT_EQ(score, expectedScore);
    ASSERT_EQ(explosionList.size(), 1u);
    EXPECT_EQ(explosionList.front()->scale, c.scale);
    EXPECT_EQ(explosionList.front()->x, 40.0 + c.kind);
  }
}

TEST_F(DamageTest, ADropDrawOf19LeavesAnItemMovingByTheNextTwoDraws) {
  // 19 is the highest draw that still drops an item. The second draw gives vy through the sine and
  // the third vx through the cosine, with the whole numbers taken as radians.
  const int seed = SeedWithFirstDraw(19);
  SRand(seed);
  GetRand(100);
  const int a = GetRand(100);
  const int b = GetRand(100);
  const int following = GetRand(100);

  // Goes back to the same sequence; making the test enemy must not draw, or the values above would
  // no longer line up.
  SRand(seed);
  Enemy& enemy = SpawnTestEnemy(Spider, 123.5, 321.25, 1);
  DamageEnemy(enemy);
  ASSERT_EQ(powerItemList.size(), 1u);
  const PowerItem& item = *powerItemList.front();
  EXPECT_TRUE(item.alive);
  EXPECT_EQ(item.x, 123.5);
  EXPECT_EQ(item.y, 321.25);
  EXPECT_EQ(item.vx, std::cos(b));
  EXPECT_EQ(item.vy, std::sin(a));
  EXPECT_EQ(GetRand(100), following) << "exactly three draws";
}

TEST_F(DamageTest, ADropDrawOf20LeavesNothingAndDrawsOnlyOnce) {
  // 20 is the lowest draw that drops nothing, so the two velocity draws are skipped too, while the
  // points are still given.
  const int seed = SeedWithFirstDraw(20);
  SRand(seed);
  GetRand(100);
  const int following = GetRand(100);

  SRand(seed);
  Enemy& enemy = SpawnTestEnemy(Gunner, 100.0, 100.0, 1);
  DamageEnemy(enemy);
  EXPECT_TRUE(powerItemList.empty());
  EXPECT_EQ(GetRand(100), following) << "exactly one draw";
  EXPECT_EQ(score, 100);
}

TEST_F(DamageTest, AHitThatDoesNotDestroyDrawsNothing) {
  SRand(77);
  const int first = GetRand(100);
  SRand(77);
  Enemy& enemy = SpawnTestEnemy(Cruiser, 100.0, 100.0, 80);
  DamageEnemy(enemy);
  // The first number of the sequence is still unused, so a hit that only takes hp from 80 to 79
  // does not shift later draws.
  EXPECT_EQ(GetRand(100), first);
  EXPECT_EQ(score, 0);
  EXPECT_TRUE(explosionList.empty());
}

}  // namespace
