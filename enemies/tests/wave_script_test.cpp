// Levels: the wave each level opens with, and when the next level begins.
#include "enemies/wave_script.h"

#include <gtest/gtest.h>

#include <vector>

#include "enemies/difficulty.h"
#include "enemies/enemy.h"
#include "enemies/tests/enemy_fixture.h"

namespace {

constexpr double Down = 1.5707963267948966;
constexpr double Up = 4.71238898038469;
constexpr double Right = 0.0;
constexpr double Left = 3.141592653589793;

struct Placed {
  int32_t kind;
  double x;
  double y;
  double heading;
  bool operator==(const Placed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placed& p) {
  return out << "{kind " << p.kind << " at " << p.x << ", " << p.y << " heading " << p.heading
             << "}";
}

std::vector<Placed> EnemiesInList() {
  std::vector<Placed> placed;
  for (const auto& enemy : enemyList) {
    placed.push_back({enemy->kind, enemy->x, enemy->y, enemy->heading});
  }
  return placed;
}

class WaveScriptTest : public EnemyFixture {
 protected:
  // The frame loop's order for the parts that matter to the script: the
  // script, the enemies' passes, then the banner, which counts the opening.
  void PlayLevelFrame() {
    RunWaveScript(progress);
    PlayFrame();
    if (progress.timer < LevelOpeningFrames) progress.timer += 1;
  }

  // The wave that a level opens with.
  std::vector<Placed> WaveOfLevel(int32_t level) {
    enemyList.clear();
    Progress opening{level, LevelOpeningFrames};
    RunWaveScript(opening);
    EXPECT_EQ(opening.timer, 121);
    EXPECT_EQ(opening.level, level);
    return EnemiesInList();
  }
};

TEST_F(WaveScriptTest, EachEdgePlacesTheEnemy96PixelsOutsideFacingIn) {
  SpawnAtEdge(Gunner, EdgeTop, 100.0);
  SpawnAtEdge(Chaser, EdgeBottom, 200.0);
  SpawnAtEdge(Burster, EdgeLeft, 300.0);
  SpawnAtEdge(Spider, EdgeRight, 400.0);
  const std::vector<Placed> expected = {{Gunner, 100.0, -96.0, Down},
                                        {Chaser, 200.0, 576.0, Up},
                                        {Burster, -96.0, 300.0, Right},
                                        {Spider, 736.0, 400.0, Left}};
  EXPECT_EQ(EnemiesInList(), expected);
}

TEST_F(WaveScriptTest, LevelPlaysPatternOfItsNumberModulo25) {
  const std::vector<Placed> pattern1 = {{Gunner, 240.0, -96.0, Down}, {Gunner, 400.0, -96.0, Down}};
  EXPECT_EQ(WaveOfLevel(1), pattern1);
  EXPECT_EQ(WaveOfLevel(26), pattern1);
  EXPECT_EQ(WaveOfLevel(5001), pattern1);

  const std::vector<Placed> pattern0 = {{Spider, -96.0, 240.0, Right},
                                        {Burster, 736.0, 240.0, Left},
                                        {Cruiser, 320.0, 576.0, Up},
                                        {Gunner, 160.0, -96.0, Down},
                                        {Chaser, 480.0, -96.0, Down}};
  EXPECT_EQ(WaveOfLevel(25), pattern0);
  EXPECT_EQ(WaveOfLevel(50), pattern0);

  const std::vector<Placed> pattern9 = {
      {Cruiser, -96.0, 240.0, Right}, {Gunner, 736.0, 160.0, Left}, {Gunner, 736.0, 320.0, Left}};
  EXPECT_EQ(WaveOfLevel(9), pattern9);

  const std::vector<Placed> pattern24 = {
      {Cruiser, -96.0, 120.0, Right}, {Cruiser, 736.0, 360.0, Left}, {Cruiser, 80.0, 576.0, Up},
      {Cruiser, 240.0, 576.0, Up},    {Cruiser, 400.0, -96.0, Down}, {Cruiser, 560.0, -96.0, Down}};
  EXPECT_EQ(WaveOfLevel(24), pattern24);
}

TEST_F(WaveScriptTest, EveryPatternHasItsSizeAndNeverPlacesABullet) {
  const size_t sizes[25] = {5, 2, 3, 2, 2, 3, 4, 3, 3, 3, 2, 2, 3,
                            4, 4, 3, 3, 4, 4, 5, 4, 4, 5, 4, 6};
  for (int32_t level = 25; level < 50; ++level) {
    std::vector<Placed> wave = WaveOfLevel(level);
    EXPECT_EQ(wave.size(), sizes[level % 25]) << "pattern " << level % 25;
    for (const Placed& p : wave) {
      EXPECT_NE(p.kind, Bullet);
      // Every enemy starts on the ring 96 pixels outside the screen.
      EXPECT_TRUE(p.x == -96.0 || p.x == 736.0 || p.y == -96.0 || p.y == 576.0) << p;
    }
  }
}

TEST_F(WaveScriptTest, FirstWaveComesInThe121stFrameOfTheLevel) {
  progress = Progress{1, 0};
  for (int frame = 1; frame <= 120; ++frame) {
    PlayLevelFrame();
    ASSERT_TRUE(enemyList.empty()) << "frame " << frame;
    EXPECT_EQ(progress.level, 1);
  }
  EXPECT_EQ(progress.timer, 120);
  PlayLevelFrame();
  EXPECT_EQ(progress.timer, 121);
  EXPECT_EQ(progress.level, 1);
  ASSERT_EQ(enemyList.size(), 2u);
  // Created before the enemies' passes of that frame: moved and drawn once.
  for (const auto& enemy : enemyList) {
    EXPECT_EQ(enemy->frameTimer, 1);
    EXPECT_GT(enemy->y, -96.0);
  }
}

TEST_F(WaveScriptTest, LevelWaitsForTheLastBulletToLeave) {
  // The wave's ships are gone; one bullet is still flying right from x 320.
  SpawnEnemyBullet(320.0, 240.0, 0.0, 5.0);
  int advancedInFrame = 0;
  for (int frame = 1; frame <= 100 && advancedInFrame == 0; ++frame) {
    RunWaveScript(progress);
    if (progress.level == 2) advancedInFrame = frame;
    UpdateEnemies();
  }
  // At 740 after 84 moves it stays; the 85th move takes it out, and the
  // script of the next frame finds the list empty.
  EXPECT_EQ(advancedInFrame, 86);
  EXPECT_EQ(progress.timer, 0);
}

TEST_F(WaveScriptTest, DestroyedEnemyCountsUntilAPassHasFreedIt) {
  SpawnEnemy(Gunner, 100.0, 100.0, 0.0);
  enemyList.front()->alive = false;
  RunWaveScript(progress);
  EXPECT_EQ(progress.level, 1);
  EXPECT_EQ(progress.timer, WaveInPlayTimer);
  DrawEnemies();
  EXPECT_TRUE(enemyList.empty());
  RunWaveScript(progress);
  EXPECT_EQ(progress.level, 2);
  EXPECT_EQ(progress.timer, 0);
  // The new level opens with its banner: no wave yet, no further advance.
  RunWaveScript(progress);
  EXPECT_EQ(progress.level, 2);
  EXPECT_TRUE(enemyList.empty());
}

TEST_F(WaveScriptTest, CruisersOfPattern24CrossAndLeaveThenTheLevelAdvances) {
  progress = Progress{24, LevelOpeningFrames};
  std::vector<size_t> counts;  // enemies left after each frame
  for (int frame = 1; frame <= 340; ++frame) {
    RunWaveScript(progress);
    if (progress.level != 24) break;
    PlayFrame();
    counts.push_back(enemyList.size());
  }
  ASSERT_GE(counts.size(), 333u);
  // The vertical ones leave in their 269th update, the horizontal ones in their 333rd.
  EXPECT_EQ(counts[267], 6u);
  EXPECT_EQ(counts[268], 2u);
  EXPECT_EQ(counts[331], 2u);
  EXPECT_EQ(counts[332], 0u);
  EXPECT_EQ(counts.size(), 333u);
  EXPECT_EQ(progress.level, 25);
  EXPECT_EQ(progress.timer, 0);
}

TEST_F(WaveScriptTest, ClearEnemiesEmptiesTheListMidWave) {
  progress = Progress{7, LevelOpeningFrames};
  RunWaveScript(progress);
  SpawnEnemyBullet(320.0, 240.0, 0.0, 5.0);
  enemyList.front()->alive = false;
  ASSERT_EQ(enemyList.size(), 4u);
  ClearEnemies();
  EXPECT_TRUE(enemyList.empty());
}

}  // namespace
