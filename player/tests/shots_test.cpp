/*
 * Checks how the player's shots are fired, moved, removed and drawn, using the ship, controls and
 * shotList that the tests share with the code under test. Firing tests set the controls, call
 * SteerShip or Frame, and then look at the list or count plays of shotSound. Flight and drawing
 * tests fill the list with SpawnShot instead, so they do not depend on firing. MoveShots and
 * DrawShots are separate passes, and both can shorten the list.
 */
#include "player/shots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/audio_setup.h"
#include "kit/kit.h"
#include "player/player_assets.h"
#include "testsupport/play_fixture.h"

namespace {

using testsupport::PlayFixture;

class ShotsTest : public PlayFixture {
 protected:
  // One frame of the ship as the frame loop runs it: steer (and fire), then count.
  void Frame() {
    SteerShip(ship);
    StepShip(ship);
  }
};

TEST_F(ShotsTest, AHeldAimFiresOneVolleyWithOneSoundEveryThirdFrame) {
  controls.aimX = 1000;
  std::vector<int> volleyFrames;
  const int64_t plays = PlaysOf(shotSound, [&] {
    for (int frame = 0; frame < 12; ++frame) {
      // A volley shows up as growth of the list across one frame, so its size is taken before the
      // ship is steered.
      const size_t before = shotList.size();
      Frame();
      if (shotList.size() > before) volleyFrames.push_back(frame);
    }
  });
  EXPECT_EQ(volleyFrames, (std::vector<int>{0, 3, 6, 9}));
  EXPECT_EQ(plays, 4);

  // Power 3 is three shots but still one sound.
  shotList.clear();
  ship.power = 3;
  // Volleys fall on multiples of three counted from 0, so with 30 the single Frame below has to
  // fire.
  ship.frameCount = 30;
  EXPECT_EQ(PlaysOf(shotSound, [&] { Frame(); }), 1);
  EXPECT_EQ(shotList.size(), 3u);
}

TEST_F(ShotsTest, NoShotsWithoutAnAimWhateverTheMove) {
  controls.moveX = 1000;
  controls.moveY = -500;
  const int64_t plays = PlaysOf(shotSound, [&] {
    // Nine frames span three firing points, so a shot fired without an aim could not slip between
    // them.
    for (int frame = 0; frame < 9; ++frame) Frame();
  });
  EXPECT_TRUE(shotList.empty());
  EXPECT_EQ(plays, 0);
}

struct VolleyCase {
  const char* name;
  int32_t power;
  int32_t aimX, aimY;
  std::vector<Shot> expected;
};

TEST_F(ShotsTest, VolleysByPowerStartFromTheShipAfterItsMove) {
  constexpr double up = -std::numbers::pi / 2;
  // Screen y grows downwards, so a negative aimY points up: (800, -600) gives about -0.64 radians.
  const double diagonal = std::atan2(-600.0, 800.0);
  const VolleyCase cases[] = {
      {"power 1", 1, 800, -600, {{200.0, 310.0, diagonal, true}}},
      {"power 2 up", 2, 0, -1000, {{216.0, 310.0, up, true}, {184.0, 310.0, up, true}}},
      {"power 3 right",
       3,
       1000,
       0,
       {{200.0, 310.0, 0.0, true}, {200.0, 310.0, 0.25, true}, {200.0, 310.0, -0.25, true}}},
  };
  for (const VolleyCase& c : cases) {
    SCOPED_TRACE(c.name);
    shotList.clear();
    ship.x = 190.0f;
    ship.y = 310.0f;
    // SteerShip moves the ship, so each case puts it back at 190; the move to the right then makes
    // 200 the expected centre. Count 0 is a firing frame.
    ship.frameCount = 0;
    ship.power = c.power;
    controls.moveX = 1500;  // 10 pixels right before firing
    controls.aimX = c.aimX;
    controls.aimY = c.aimY;
    SteerShip(ship);
    // This has to stop the test on a mismatch, because the loop below advances the shot iterator
    // once per expected entry without checking for the end.
    ASSERT_EQ(shotList.size(), c.expected.size());
    auto shot = shotList.begin();
    for (const Shot& expected : c.expected) {
      EXPECT_NEAR((*shot)->x, expected.x, 1e-9);
      EXPECT_NEAR((*shot)->y, expected.y, 1e-9);
      EXPECT_EQ((*shot)->angle, expected.angle);
      EXPECT_TRUE((*shot)->alive);
      ++shot;
    }
  }
}

TEST_F(ShotsTest, TheShotAngleIsTheDoubleAimNotTheFloatHeading) {
  controls.aimX = 300;
  controls.aimY = 700;
  SteerShip(ship);
  ASSERT_EQ(shotList.size(), 1u);
  EXPECT_EQ(shotList.front()->angle, std::atan2(700.0, 300.0));
  // Guards the check above: if the float heading happened to equal the double for this aim, the
  // test could not tell the two apart.
  EXPECT_NE(shotList.front()->angle, static_cast<double>(ship.aimHeading));
}

TEST_F(ShotsTest, ShotsFlyAt24PixelsAndLeaveBeyondTheMargin) {
  SpawnShot(730.0, 240.0, 0.0);                    // next move at 754: gone
  SpawnShot(716.0, 240.0, 0.0);                    // next move exactly on 740: stays
  SpawnShot(300.0, -76.0, -std::numbers::pi / 2);  // exactly on -100: stays
  SpawnShot(300.0, 557.0, std::numbers::pi / 2);   // 581: gone
  MoveShots();
  ASSERT_EQ(shotList.size(), 2u);
  // The list keeps spawn order, so the front is the shot from 716 and the back the one from -76.
  // Angle 0 gives an exact 740, while the vertical shot goes through a rounded pi and needs a
  // tolerance.
  EXPECT_EQ(shotList.front()->x, 740.0);
  EXPECT_NEAR(shotList.back()->y, -100.0, 1e-12);

  // A shot is moved once before it is first drawn.
  shotImage = testsupport::SolidImage(16, 16, GetColor(0, 150, 0));
  shotList.clear();
  SpawnShot(610.0, 100.0, 0.0);
  MoveShots();
  DrawShots();
  EXPECT_FALSE(Lit(610, 100));
  EXPECT_TRUE(Lit(634, 100));
}

TEST_F(ShotsTest, AShotConsumedByAHitIsRemovedWithoutBeingDrawn) {
  shotImage = testsupport::SolidImage(16, 16, GetColor(0, 150, 0));
  SpawnShot(200.0, 200.0, 0.0);
  SpawnShot(400.0, 200.0, 0.0);
  shotList.front()->alive = false;
  DrawShots();
  EXPECT_FALSE(Lit(200, 200));
  EXPECT_TRUE(Lit(400, 200));
  // DrawShots itself erases the dead shot; no MoveShots call is needed.
  ASSERT_EQ(shotList.size(), 1u);
  EXPECT_EQ(shotList.front()->x, 400.0);
}

TEST_F(ShotsTest, ShotsAreDrawnAdditivelyAtHalfSizeAndTheBlendIsReset) {
  shotImage = testsupport::SolidImage(40, 40, GetColor(100, 0, 0));
  DrawBox(0, 0, 640, 480, GetColor(0, 0, 80), TRUE);
  SpawnShot(300.7, 200.9, 0.0);
  DrawShots();
  // 40 pixels at scale 0.5 around (300, 200), added to the blue backdrop.
  EXPECT_EQ(Pixel(300, 200), 0x640050u);
  // The half-size image is 20 pixels wide, about 10 to each side of the centre, so 309 is inside
  // and 312 outside. Red 100 (0x64) joins blue 80 (0x50); an unblended draw would have lost the
  // blue.
  EXPECT_EQ(Pixel(309, 209), 0x640050u);
  EXPECT_EQ(Pixel(312, 200), 0x000050u);
  // Drawing after the pass is back to plain, unblended drawing.
  DrawBox(0, 0, 10, 10, GetColor(0, 60, 0), TRUE);
  // Were additive blending still on, the blue 0x50 would remain and this would read 0x003C50.
  EXPECT_EQ(Pixel(5, 5), 0x003C00u);
}

}  // namespace
