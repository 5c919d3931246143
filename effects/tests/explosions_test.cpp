// Explosions: each of the 29 images once, in order, then gone.
#include "effects/explosions.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/headless_kit.h"
#include "testsupport/images.h"

namespace {

using testsupport::SolidImage;

// Red sits in bits 16 to 23, so the shift and mask give a value from 0 to 255.
int RedAt(int x, int y) { return static_cast<int>((kit::ReadBackBufferPixel(x, y) >> 16) & 0xFF); }

// Image i of the animation is a 4 x 4 square with red 8 (i + 1).
int RedOfImage(int i) { return 8 * (i + 1); }

// Gives each test an empty list and small solid pictures whose reds lie 8 apart, so one pixel
// tells which image was drawn. The list and the handles are globals, hence the reset on both sides
// of a test.
class ExplosionsTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    testsupport::HeadlessKitTest::SetUp();
    for (int i = 0; i < ExplosionFrameCount; ++i) {
      explosionFrames[i] = SolidImage(4, 4, GetColor(RedOfImage(i), 0, 0));
    }
    explosionList.clear();
  }
  void TearDown() override {
    explosionList.clear();
    for (int i = 0; i < ExplosionFrameCount; ++i) explosionFrames[i] = -1;
  }
};

// The fractions .9 would reach pixel 321, 241 if rounded; truncation keeps the centre at 320, 240.
TEST_F(ExplosionsTest, ShowsEachImageOnceInOrderAndIsFreedInItsLastFrame) {
  SpawnExplosion(320.9, 240.9, 1.0);
  for (int frame = 0; frame < ExplosionFrameCount; ++frame) {
    ClearDrawScreen();
    DrawExplosions();
    EXPECT_NEAR(RedAt(320, 240), RedOfImage(frame), 1) << "frame " << frame;
    if (frame < ExplosionFrameCount - 1) {
      // Stops the test if the list is empty, because front() may not be called then. The last pass
      // is left out, as it frees the record.
      ASSERT_EQ(explosionList.size(), 1u) << "frame " << frame;
      EXPECT_EQ(explosionList.front()->frame, frame + 1);
      EXPECT_TRUE(explosionList.front()->alive);
    }
  }
  EXPECT_TRUE(explosionList.empty());
  ClearDrawScreen();
  DrawExplosions();
  EXPECT_EQ(RedAt(320, 240), 0);
}

TEST_F(ExplosionsTest, DrawnAtItsScaleOnTheTruncatedCentre) {
  // Replaces the 4 x 4 picture with an 80 x 80 one. At scale 5 it reaches 200 pixels each way, so
  // columns 120 to 519 and rows 40 to 439 are lit, and each edge is checked from both sides.
  explosionFrames[0] = SolidImage(80, 80, GetColor(255, 255, 255));
  SpawnExplosion(320.7, 240.2, 5.0);
  DrawExplosions();
  // 400 x 400 pixels around (320, 240).
  EXPECT_GT(RedAt(120, 240), 0);
  EXPECT_EQ(RedAt(119, 240), 0);
  EXPECT_GT(RedAt(519, 240), 0);
  EXPECT_EQ(RedAt(520, 240), 0);
  EXPECT_GT(RedAt(320, 40), 0);
  EXPECT_EQ(RedAt(320, 39), 0);
  EXPECT_GT(RedAt(320, 439), 0);
  EXPECT_EQ(RedAt(320, 440), 0);
}

TEST_F(ExplosionsTest, OverlappingExplosionsAddUp) {
  SpawnExplosion(100.0, 100.0, 1.0);
  DrawExplosions();  // the first moves on to image 1
  SpawnExplosion(100.0, 100.0, 1.0);
  // Wipes what the first pass drew, so the sum below holds only the background and the second
  // pass.
  ClearDrawScreen();
  DrawBox(0, 0, 640, 480, GetColor(10, 0, 0), TRUE);
  DrawExplosions();
  // Background 10, image 1 with red 16 and image 0 with red 8 add up to 34.
  EXPECT_NEAR(RedAt(100, 100), 10 + RedOfImage(1) + RedOfImage(0), 1);
  EXPECT_EQ(explosionList.size(), 2u);
}

TEST_F(ExplosionsTest, ExplosionsOfDifferentAgesEndInTheirOwnFrames) {
  SpawnExplosion(100.0, 100.0, 1.0);
  for (int i = 0; i < 10; ++i) DrawExplosions();
  SpawnExplosion(200.0, 100.0, 1.0);
  // The first explosion has now had 10 + 19 = 29 passes and is gone, while the second has had 19.
  // Ten more complete its own 29.
  for (int i = 0; i < 19; ++i) DrawExplosions();
  ASSERT_EQ(explosionList.size(), 1u);
  EXPECT_EQ(explosionList.front()->x, 200.0);
  EXPECT_EQ(explosionList.front()->frame, 19);
  for (int i = 0; i < 10; ++i) DrawExplosions();
  EXPECT_TRUE(explosionList.empty());
}

}  // namespace
