// Enemy drawing, checked on the pixels that the headless kit drew.
#include "enemies/enemy_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "enemies/difficulty.h"
#include "enemies/enemy.h"
#include "enemies/tests/enemy_fixture.h"
#include "kit/kit.h"
#include "kit/kit_control.h"

namespace {

// Draws enemies with DrawEnemies onto the headless back buffer and judges the result by reading
// single pixels back. The screen starts black, so a dark pixel means nothing was drawn there, and
// the fixture's white pictures show tint and extent directly. The list, the pictures and the
// drawing brightness are shared state that outlives a draw call, so loops over cases clear the
// list and the screen first. The same pass also advances frameTimer, clears hitFlash and frees
// dead records, which several tests check beside the pixels.
struct Rgb {
  int r;
  int g;
  int b;
};

// Red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest eight; the top byte is
// ignored. For example, 0x00663399 gives 102, 51, 153.
Rgb PixelAt(int x, int y) {
  uint32_t pixel = kit::ReadBackBufferPixel(x, y);
  return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}

bool IsDark(int x, int y) {
  Rgb p = PixelAt(x, y);
  return p.r == 0 && p.g == 0 && p.b == 0;
}

// As a macro it reports failures at the calling line, and the do-while makes it a single
// statement. The tolerance of 1 absorbs rounding in blending. Arguments are evaluated several
// times and must not mention a variable called p, which the local one would hide.
#define EXPECT_PIXEL_NEAR(x, y, er, eg, eb)                 \
  do {                                                      \
    Rgb p = PixelAt(x, y);                                  \
    EXPECT_NEAR(p.r, er, 1) << "at " << (x) << ", " << (y); \
    EXPECT_NEAR(p.g, eg, 1) << "at " << (x) << ", " << (y); \
    EXPECT_NEAR(p.b, eb, 1) << "at " << (x) << ", " << (y); \
  } while (0)

class EnemyDrawingTest : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    ClearDrawScreen();
  }

  // New records go to the end of the list, so back() is the one just made. The reference lasts
  // until the list is cleared or a pass frees the record.
  Enemy& Spawn(int32_t kind, double x, double y, double heading = 0.0) {
    SpawnEnemy(kind, x, y, heading);
    return *enemyList.back();
  }
};

TEST(RemapClampedTest, MapsLinearlyAndClampsOutsideTheRangeInEitherOrder) {
  struct Case {
    int32_t v, a, b, c, d, result;
  };
  const Case cases[] = {
      {10, 10, 5, 0, 255, 0},   {8, 10, 5, 0, 255, 102}, {5, 10, 5, 0, 255, 255},
      {3, 10, 5, 0, 255, 255},  {11, 10, 5, 0, 255, 0},  {8, 5, 1, 255, 0, 255},
      {3, 5, 1, 255, 0, 128},   {1, 5, 1, 255, 0, 0},    {0, 5, 1, 255, 0, 0},
      {-4, 5, 1, 255, 0, 0},    {5, 0, 10, 0, 100, 50},  {-1, 0, 10, 0, 100, 0},
      {11, 0, 10, 0, 100, 100}, {7, 0, 3, 100, 0, 0},    {2, 0, 3, 100, 0, 34},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemapClamped(c.v, c.a, c.b, c.c, c.d), c.result)
        << c.v << " from " << c.a << ".." << c.b << " to " << c.c << ".." << c.d;
  }
}

// From full to half health red rises as blue falls; from half down to 1 green falls. A Gunner at 8
// of 10 is 2/5 of the way to half, so red is 102 and blue 153. At 3 it is halfway from 5 to 1, so
// green is 128.
TEST_F(EnemyDrawingTest, HealthTintRunsFromCyanThroughYellowToRed) {
  struct Case {
    int32_t kind;
    int32_t hp;
    Rgb tint;
  };
  const Case cases[] = {
      {Gunner, 10, {0, 255, 255}},   {Gunner, 8, {102, 255, 153}}, {Gunner, 5, {255, 255, 0}},
      {Gunner, 3, {255, 128, 0}},    {Gunner, 1, {255, 0, 0}},     {Chaser, 20, {0, 255, 255}},
      {Burster, 15, {255, 255, 0}},  {Cruiser, 80, {0, 255, 255}}, {Cruiser, 1, {255, 0, 0}},
      {Spider, 30, {127, 255, 128}},
  };
  for (const Case& c : cases) {
    enemyList.clear();
    // Pictures are added onto what is already there, so light left by the previous case would
    // spoil the tint.
    ClearDrawScreen();
    Enemy& enemy = Spawn(c.kind, 320.0, 240.0);
    enemy.hp = c.hp;
    DrawEnemies();
    // A white picture added onto black shows the tint itself.
    Rgb p = PixelAt(320, 240);
    EXPECT_NEAR(p.r, c.tint.r, 1) << "kind " << c.kind << " hp " << c.hp;
    EXPECT_NEAR(p.g, c.tint.g, 1) << "kind " << c.kind << " hp " << c.hp;
    EXPECT_NEAR(p.b, c.tint.b, 1) << "kind " << c.kind << " hp " << c.hp;
  }
}

// The inverse of (100, 60, 20) is (155, 195, 235), and adding the picture to it gives 255 in each
// channel.
TEST_F(EnemyDrawingTest, HitEnemyFlashesInvertedThenAdditiveAndIsTintedAgainNextFrame) {
  enemyImages[Gunner] = SolidImage(16, 16, GetColor(100, 60, 20));
  Enemy& gunner = Spawn(Gunner, 320.0, 240.0);
  gunner.hitFlash = true;
  // Brightness scales what is drawn, so it is set to full before the grey background is laid down.
  SetDrawBright(255, 255, 255);
  DrawBox(0, 0, 640, 480, GetColor(50, 50, 50), TRUE);
  DrawEnemies();
  // The inverted picture replaces the grey; the picture added onto its own
  // inverse gives white. Either drawing alone, or the two the other way round,
  // would leave a colour.
  EXPECT_PIXEL_NEAR(320, 240, 255, 255, 255);
  EXPECT_FALSE(gunner.hitFlash);
  EXPECT_EQ(gunner.frameTimer, 1);

  ClearDrawScreen();
  DrawEnemies();
  // Full health: cyan tint, (0, 255, 255) times the picture's colour.
  EXPECT_PIXEL_NEAR(320, 240, 0, 60, 20);
  EXPECT_EQ(gunner.frameTimer, 2);
}

// A bullet has so few hit points that a health tint would show at once, yet its own colour is
// expected. The flag is still cleared although no flash is drawn.
TEST_F(EnemyDrawingTest, BulletNeverFlashesNorTints) {
  enemyImages[Bullet] = SolidImage(16, 16, GetColor(100, 60, 20));
  SpawnEnemyBullet(320.0, 240.0, 0.0, 5.0);
  Enemy& bullet = *enemyList.back();
  bullet.hitFlash = true;
  SetDrawBright(255, 255, 255);
  DrawEnemies();
  EXPECT_PIXEL_NEAR(320, 240, 100, 60, 20);
  EXPECT_FALSE(bullet.hitFlash);
}

// Brightness is not put back to its former value, so a white picture drawn afterwards comes out as
// 254 in each channel. The red enemy makes a leaked tint obvious: green and blue would be missing.
TEST_F(EnemyDrawingTest, TintedDrawingLeavesTheBrightnessAt254) {
  int white = SolidImage(4, 4, GetColor(255, 255, 255));
  Enemy& gunner = Spawn(Gunner, 100.0, 100.0);
  gunner.hp = 1;  // red
  DrawEnemies();
  DrawGraph(300, 300, white, TRUE);
  EXPECT_EQ(kit::ReadBackBufferPixel(301, 301) & 0x00FFFFFFu, 0x00FEFEFEu);
}

// Positions are cut toward zero, so y -0.5 becomes 0 and the Gunner's 24 pixels span -12 to 11;
// rounding down would shift them by one. The worn Chaser is 2 * (52 + 4) = 112 pixels wide, from
// 144 to 255.
TEST_F(EnemyDrawingTest, PicturesAreSizedAndPlacedByKind) {
  struct Case {
    const char* what;
    int32_t kind;
    int32_t hp;
    double x;
    double y;
    int left, top, right, bottom;  // the lit square, inclusive
  };
  const Case cases[] = {
      // 16 pixels at scale 1.5, centred on the truncated position.
      {"gunner", Gunner, 10, 100.9, -0.5, 88, -12, 111, 11},
      {"spider", Spider, 40, 300.0, 300.0, 288, 288, 311, 311},
      // A Chaser worn down to 10 hit points: radius 52 and margin 4.
      {"chaser at 10 hp", Chaser, 10, 200.9, 150.5, 144, 94, 255, 205},
      {"chaser at 20 hp", Chaser, 20, 200.0, 150.0, 188, 138, 211, 161},
      {"burster", Burster, 30, 320.0, 240.0, 280, 200, 359, 279},
      // Scaled to 168 pixels whatever the picture's height.
      {"cruiser", Cruiser, 80, 320.0, 240.0, 236, 156, 403, 323},
      {"bullet", Bullet, 1, 200.7, 100.2, 192, 92, 207, 107},
  };
  for (const Case& c : cases) {
    enemyList.clear();
    ClearDrawScreen();
    // The bullet alone gets a heading, to show that its picture is drawn upright regardless; the
    // others stay at 0 so that their edges line up with the pixels.
    Enemy& enemy = Spawn(c.kind, c.x, c.y, c.kind == Bullet ? 1.0 : 0.0);
    enemy.hp = c.hp;
    DrawEnemies();
    const int midX = (c.left + c.right) / 2;
    // For the Gunner this is -1 / 2, which integer division makes 0, so the row read is still on
    // the screen.
    const int midY = (c.top + c.bottom) / 2;
    EXPECT_FALSE(IsDark(c.left, midY)) << c.what;
    EXPECT_TRUE(IsDark(c.left - 1, midY)) << c.what;
    EXPECT_FALSE(IsDark(c.right, midY)) << c.what;
    EXPECT_TRUE(IsDark(c.right + 1, midY)) << c.what;
    // A square that starts above the screen has no top edge to read.
    if (c.top >= 0) {
      EXPECT_FALSE(IsDark(midX, c.top)) << c.what;
      EXPECT_TRUE(IsDark(midX, c.top - 1)) << c.what;
    }
    EXPECT_FALSE(IsDark(midX, c.bottom)) << c.what;
    EXPECT_TRUE(IsDark(midX, c.bottom + 1)) << c.what;
  }
}

// Scaling by width instead would give a factor of 168 / 8 = 21 and a picture far taller than the
// screen.
TEST_F(EnemyDrawingTest, CruiserScaleComesFromThePicturesHeight) {
  enemyImages[Cruiser] = SolidImage(8, 24, GetColor(255, 255, 255));
  Spawn(Cruiser, 320.0, 240.0);
  DrawEnemies();
  // 168 / 24 = 7: the picture is drawn 56 by 168.
  EXPECT_FALSE(IsDark(292, 240));
  EXPECT_TRUE(IsDark(291, 240));
  EXPECT_FALSE(IsDark(347, 240));
  EXPECT_TRUE(IsDark(348, 240));
  EXPECT_FALSE(IsDark(320, 156));
  EXPECT_TRUE(IsDark(320, 155));
  EXPECT_FALSE(IsDark(320, 323));
  EXPECT_TRUE(IsDark(320, 324));
}

TEST_F(EnemyDrawingTest, DeadRecordIsFreedWithoutBeingDrawn) {
  Enemy& dead = Spawn(Gunner, 100.0, 100.0);
  dead.alive = false;
  Spawn(Gunner, 300.0, 100.0);
  // Frees the first record, so its reference is dead from here on; the pass must still go on to
  // the next enemy.
  DrawEnemies();
  ASSERT_EQ(enemyList.size(), 1u);
  EXPECT_EQ(enemyList.front()->x, 300.0);
  EXPECT_EQ(enemyList.front()->frameTimer, 1);
  EXPECT_TRUE(IsDark(100, 100));
  EXPECT_FALSE(IsDark(300, 100));
}

// The enemy without a picture is still counted and has its flash cleared, but later records are
// not touched: no drawing, no count and no freeing. Both flash states are tried because the flash
// is drawn differently from the tint.
TEST_F(EnemyDrawingTest, MissingPictureEndsThePassAtThatEnemy) {
  for (int32_t kind : {Gunner, Chaser, Burster, Cruiser, Bullet, Spider}) {
    for (bool flashed : {false, true}) {
      enemyList.clear();
      ClearDrawScreen();
      const int kept = enemyImages[kind];
      enemyImages[kind] = -1;
      // The neighbours need a kind whose picture is still there, or the pass would end at the
      // first of them.
      const int32_t other = kind == Gunner ? Spider : Gunner;
      Enemy& first = Spawn(other, 100.0, 100.0);
      Enemy& broken = Spawn(kind, 320.0, 240.0);
      broken.hitFlash = flashed;
      Enemy& after = Spawn(other, 500.0, 400.0);
      Enemy& deadAfter = Spawn(other, 500.0, 100.0);
      deadAfter.alive = false;
      DrawEnemies();
      const std::string what = "kind " + std::to_string(kind) + (flashed ? " flashed" : "");
      EXPECT_EQ(first.frameTimer, 1) << what;
      EXPECT_EQ(broken.frameTimer, 1) << what;
      EXPECT_FALSE(broken.hitFlash) << what;
      EXPECT_EQ(after.frameTimer, 0) << what;
      EXPECT_TRUE(IsDark(500, 400)) << what;
      EXPECT_FALSE(IsDark(100, 100)) << what;
      EXPECT_EQ(enemyList.size(), 4u) << what;  // the dead record waits for a later pass
      // Put back because later rounds need this picture again, for their neighbours or for the
      // flashed case.
      enemyImages[kind] = kept;
    }
  }
}

// Unlike a missing picture, an unknown kind does not end the pass: the Gunner behind it is still
// counted.
TEST_F(EnemyDrawingTest, UnknownKindDrawsNothingButStillCounts) {
  Enemy& odd = Spawn(8, 320.0, 240.0);
  Enemy& next = Spawn(Gunner, 100.0, 100.0);
  DrawEnemies();
  EXPECT_EQ(odd.frameTimer, 1);
  EXPECT_EQ(next.frameTimer, 1);
  EXPECT_TRUE(IsDark(320, 240));
}

}  // namespace
