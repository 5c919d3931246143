/*
 * Drives the ship through SteerShip, HitShip and StepShip, then checks its fields, the shot and
 * explosion lists, the sounds played and the pixels drawn. PlayFixture supplies the ship and the
 * controls that the tests set; HitShip takes no argument and reaches that ship through playerShip.
 * Drawing tests put plain one-colour pictures in place of the real ones, so that single pixels
 * tell where something was drawn. Two further fixtures prepare a model with a visible direction
 * and a ship that has just taken its fatal hit.
 */
#include "player/ship.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/audio_setup.h"
#include "effects/explosions.h"
#include "kit/kit.h"
#include "player/player_assets.h"
#include "player/shots.h"
#include "testsupport/files.h"
#include "testsupport/play_fixture.h"
#include "testsupport/temp_directory.h"

namespace {

using testsupport::PlayFixture;

class ShipTest : public PlayFixture {};

TEST_F(ShipTest, StartsCentredPointingUpWithThreeLivesAtPowerOne) {
  const PlayerShip start = InitialShip();
  EXPECT_EQ(start.x, 320.0f);
  EXPECT_EQ(start.y, 240.0f);
  // The float nearest to -pi/2, not the double.
  EXPECT_EQ(static_cast<double>(start.aimHeading), -1.5707963705062866);
  EXPECT_EQ(static_cast<double>(start.moveHeading), -1.5707963705062866);
  EXPECT_EQ(start.frameCount, 0);
  EXPECT_EQ(start.life, 3);
  EXPECT_EQ(start.invulnTimer, 0);
  EXPECT_EQ(start.power, 1);
}

// One SteerShip call: where the ship starts, the move vector, and where it must end.
struct SteerCase {
  const char* name;
  float startX, startY;
  int32_t moveX, moveY;
  float expectedX, expectedY;
};

// In the left margin case 33 - 1000 / 150 is 26.3, which is held at 32. In the bottom one 447 + 20
// is 467, held at 448.
TEST_F(ShipTest, SteeringMovesByTheStickAndStaysInsideTheMargins) {
  const SteerCase cases[] = {
      {"left margin", 33.0f, 240.0f, -1000, 0, 32.0f, 240.0f},
      {"bottom margin", 320.0f, 447.0f, 0, 3000, 320.0f, 448.0f},
      {"right margin", 607.0f, 240.0f, 1000, 0, 608.0f, 240.0f},
      {"top margin", 320.0f, 33.0f, 0, -1000, 320.0f, 32.0f},
      {"on the margins already", 32.0f, 448.0f, 0, 0, 32.0f, 448.0f},
      // Summed in double and stored once as float: float arithmetic would give 300.213318.
      {"double arithmetic", 320.0f, 240.0f, -2968, 1000, static_cast<float>(320.0 - 2968 / 150.0),
       static_cast<float>(240.0 + 1000 / 150.0)},
  };
  for (const SteerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Position and move vector are both set in every round, because ship and controls carry over
    // from the round before.
    ship.x = c.startX;
    ship.y = c.startY;
    controls.moveX = c.moveX;
    controls.moveY = c.moveY;
    SteerShip(ship);
    EXPECT_EQ(ship.x, c.expectedX);
    EXPECT_EQ(ship.y, c.expectedY);
  }
  // Guards the last case itself: the double and float routes must end in different floats, or that
  // case would prove nothing.
  EXPECT_EQ(static_cast<float>(320.0 - 2968 / 150.0), 300.213348f);
}

TEST_F(ShipTest, HeadingsFollowTheirOwnVectorsAndKeepTheLastDirectionWhenReleased) {
  // Down and to the left on screen, 3 pi / 4, while the movement points straight down, pi / 2. Two
  // different angles show up a mix-up of the sticks.
  controls.aimX = -1000;
  controls.aimY = 1000;
  controls.moveX = 0;
  controls.moveY = 700;
  SteerShip(ship);
  EXPECT_EQ(ship.aimHeading, static_cast<float>(std::atan2(1000.0, -1000.0)));
  EXPECT_EQ(ship.moveHeading, static_cast<float>(std::atan2(700.0, 0.0)));

  const float aimBefore = ship.aimHeading;
  controls.aimX = 0;
  controls.aimY = 0;
  controls.moveX = 1000;
  controls.moveY = 0;
  SteerShip(ship);
  EXPECT_EQ(ship.aimHeading, aimBefore);
  EXPECT_EQ(ship.moveHeading, 0.0f);

  controls.moveX = 0;
  SteerShip(ship);
  EXPECT_EQ(ship.moveHeading, 0.0f);
}

TEST_F(ShipTest, ALostShipNeitherMovesNorTurnsNorFires) {
  for (int32_t life : {LifeDying, LifeGameOver, LifeRunFinished}) {
    SCOPED_TRACE(life);
    // A fresh ship for every state, so that no round inherits a change from the one before.
    ship = InitialShip();
    ship.life = life;
    controls.moveX = 1000;
    controls.aimX = 1000;
    SteerShip(ship);
    EXPECT_EQ(ship.x, 320.0f);
    EXPECT_EQ(ship.aimHeading, InitialShip().aimHeading);
    EXPECT_EQ(ship.moveHeading, InitialShip().moveHeading);
    // The aim is held and frameCount is 0, a firing frame, so the check on life is what keeps the
    // list empty.
    EXPECT_TRUE(shotList.empty());
  }
}

TEST_F(ShipTest, TwoTouchesInOneFrameCostOneLifeAndTheFirePower) {
  ship.life = 2;
  ship.power = 3;
  // The first hit sets the timer to 100, so the second returns before it can play the sound or
  // take a life.
  const int64_t plays = PlaysOf(damageSound, [] {
    HitShip();
    HitShip();
  });
  EXPECT_EQ(plays, 1);
  EXPECT_EQ(ship.life, 1);
  EXPECT_EQ(ship.invulnTimer, 100);
  EXPECT_EQ(ship.power, 1);
}

TEST_F(ShipTest, TheFatalHitStartsTheDeathSequenceAndKeepsThePower) {
  ship.life = 0;
  ship.power = 3;
  // Any count but zero would do; it makes the reset visible.
  ship.frameCount = 57;
  EXPECT_EQ(PlaysOf(damageSound, [] { HitShip(); }), 1);
  EXPECT_EQ(ship.life, LifeDying);
  EXPECT_EQ(ship.frameCount, 0);
  EXPECT_EQ(ship.power, 3);
  // With the timer at 0, an even value, StepShip runs the death sequence on every frame instead of
  // every other one.
  EXPECT_EQ(ship.invulnTimer, 0);

  // A ship already lost ignores every further touch.
  EXPECT_EQ(PlaysOf(damageSound, [] { HitShip(); }), 0);
  EXPECT_EQ(ship.life, LifeDying);
}

TEST_F(ShipTest, InvulnerabilityIgnoresHitsFor99FramesAndNotOnThe100th) {
  ship.life = 3;
  HitShip();
  // Each step takes one off the timer, so 99 steps bring it from 100 to 1, which still blocks a
  // hit.
  for (int frame = 0; frame < 99; ++frame) StepShip(ship);
  HitShip();
  EXPECT_EQ(ship.life, 2) << "a hit 99 frames later is ignored";
  StepShip(ship);
  EXPECT_EQ(ship.invulnTimer, 0);
  HitShip();
  EXPECT_EQ(ship.life, 1) << "a hit 100 frames later counts";
}

TEST_F(ShipTest, AnInvulnerableShipBlinksFromTheFrameOfTheHit) {
  shipImage = testsupport::SolidImage(20, 20, GetColor(0, 200, 0));
  ship.life = 2;
  HitShip();
  std::vector<bool> shown;
  for (int frame = 0; frame < 104; ++frame) {
    // Without clearing, a ship drawn in the frame before would still be lit and count as shown.
    ClearDrawScreen();
    StepShip(ship);
    shown.push_back(Lit(320, 240));
  }
  for (int frame = 0; frame < 100; ++frame) {
    // StepShip draws before it lowers the timer: frame 0 sees 100, even and shown, and frame 1
    // sees 99, odd and hidden.
    EXPECT_EQ(shown[frame], frame % 2 == 0) << "frame " << frame << " after the hit";
  }
  // The timer has stopped at 0, which is even, so the ship stays visible.
  for (int frame = 100; frame < 104; ++frame) EXPECT_TRUE(shown[frame]) << frame;
}

TEST_F(ShipTest, TheShipPicturePulsesWithTheFrameCount) {
  // 100 pixels wide at scale 1: half-widths 56.4 at frame 9 (scale 1.128) and
  // 47.5 at frame 47 (scale 0.95).
  shipImage = testsupport::SolidImage(100, 100, GetColor(0, 0, 200));
  // StepShip counts before it draws, so 8 is drawn as frame 9, and 46 below as frame 47.
  ship.frameCount = 8;
  StepShip(ship);
  EXPECT_TRUE(Lit(320 + 54, 240));
  EXPECT_TRUE(Lit(320 - 54, 240));

  // The wider picture of the first step would otherwise still light the pixels expected to be
  // dark.
  ClearDrawScreen();
  ship.frameCount = 46;
  StepShip(ship);
  EXPECT_TRUE(Lit(320 + 45, 240));
  EXPECT_FALSE(Lit(320 + 50, 240));
  EXPECT_FALSE(Lit(320 - 50, 240));
}

TEST_F(ShipTest, TheShipIsDrawnAtItsTruncatedPosition) {
  shipImage = testsupport::SolidImage(20, 20, GetColor(200, 0, 0));
  ship.x = 100.9f;
  ship.y = 60.7f;
  ship.frameCount = 36;  // scale 0.997: the 20 pixels of the image stay 20 wide
  StepShip(ship);
  // Truncation centres the picture on (100, 60), covering 90 to 109 across and 50 to 69 down.
  // Rounding would give (101, 61) and leave pixel 90 dark.
  EXPECT_TRUE(Lit(90, 60));
  EXPECT_TRUE(Lit(109, 60));
  EXPECT_FALSE(Lit(89, 60));
  EXPECT_FALSE(Lit(110, 60));
  EXPECT_TRUE(Lit(100, 50));
  EXPECT_TRUE(Lit(100, 69));
  EXPECT_FALSE(Lit(100, 49));
  EXPECT_FALSE(Lit(100, 70));
}

// The two wireframe models, read back as pixels. A thin dart 40 units long
// along the model's +x stands in for the game's model. Under the default
// camera a unit of the z = 0 plane is a pixel, so the tip shows where each
// model points: 40 pixels along the aim for the full model, 20 along the
// movement for the half-size one.
class ShipModelTest : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    testsupport::TempWorkingDirectory directory;
    // LoadPlayerAssets opens its files by relative path, so the dart has to be written before the
    // call and inside the temporary directory.
    testsupport::WriteFile("model/player.x", DartX);
    LoadPlayerAssets();
    ASSERT_NE(shipModel, -1);
    ASSERT_NE(shipModelHalf, -1);
    // Back to the unloaded value, so that lit pixels around the ship speak for the models alone.
    shipImage = -1;
  }

  // Some pixel within one of (x, y) is lit.
  static bool LitNear(double x, double y) {
    // Rounds to a pixel, then searches the 3 by 3 block around it. Three quarters of the way to
    // the tip the dart's edges lie 0.75 pixel off its axis, so the exact point may fall between
    // them.
    const int cx = static_cast<int>(std::lround(x));
    const int cy = static_cast<int>(std::lround(y));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Lit(cx + dx, cy + dy)) return true;
    return false;
  }

  // A single triangle in the text form of the .x format: its base runs from y = -3 to 3 at the
  // origin and its tip is at x = 40.
  static constexpr const char* DartX =
      "xof 0303txt 0032\n"
      "Mesh Dart {\n"
      "  3;\n  0.0;-3.0;0.0;,\n  40.0;0.0;0.0;,\n  0.0;3.0;0.0;;\n"
      "  1;\n  3;0,1,2;;\n"
      "  MeshMaterialList {\n    1;\n    1;\n    0;;\n"
      "    Material {\n      1.0;1.0;1.0;1.0;;\n      0.0;\n      0.0;0.0;0.0;;\n"
      "      0.0;0.0;0.0;;\n    }\n  }\n"
      "}\n";
};

TEST_F(ShipModelTest, EachModelPointsAlongItsOwnHeadingOnScreen) {
  constexpr double Pi = 3.14159265358979323846;
  struct Case {
    const char* name;
    float aimHeading, moveHeading;
    // Three quarters of the way to each tip, and the same distance the other way.
    double aimX, aimY, moveX, moveY;
  };
  // Distances from the centre (320, 240) are 30 for the full model and 15 for the half one. Moving
  // down-right, 15 times cos(pi / 4) is 10.6, hence 330.6 and 250.6.
  const Case cases[] = {
      {"aim down, move down-right", static_cast<float>(Pi / 2), static_cast<float>(Pi / 4), 320,
       270, 330.6, 250.6},
      {"aim right, move up", 0.0f, static_cast<float>(-Pi / 2), 350, 240, 320, 225},
      {"aim up-left, move left", static_cast<float>(-3 * Pi / 4), static_cast<float>(Pi), 298.8,
       218.8, 305, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawScreen();
    ship.aimHeading = c.aimHeading;
    ship.moveHeading = c.moveHeading;
    // Gives every case the same spin, 1/30 rad once StepShip has counted.
    ship.frameCount = 0;
    StepShip(ship);
    EXPECT_TRUE(LitNear(c.aimX, c.aimY)) << "the full model's tip";
    // The same point mirrored through the screen centre, lit if the heading were half a turn off.
    EXPECT_FALSE(LitNear(640 - c.aimX, 480 - c.aimY)) << "the full model points backwards";
    EXPECT_TRUE(LitNear(c.moveX, c.moveY)) << "the half model's tip";
    EXPECT_FALSE(LitNear(640 - c.moveX, 480 - c.moveY)) << "the half model points backwards";
  }
}

TEST_F(ShipModelTest, TheModelsAreDrawnWhereTheShipIs) {
  ship.x = 100.0f;
  ship.y = 400.0f;
  ship.aimHeading = 0.0f;
  ship.moveHeading = 0.0f;
  StepShip(ship);
  // 100 + 30 across, and y still 400 on screen after the flip into model space and back.
  EXPECT_TRUE(LitNear(130, 400));
  EXPECT_FALSE(LitNear(350, 240)) << "still drawn at the centre";
}

class DeathSequenceTest : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    shipImage = testsupport::SolidImage(8, 8, GetColor(0, 200, 0));
    gameOverImage = testsupport::SolidImage(10, 10, GetColor(200, 0, 0));
    // The last life in play: the hit below makes it LifeDying with the count at 0, so a test's
    // first StepShip is frame 1 of the sequence.
    ship.life = 0;
    // Away from the centre, so that the ship and the centred game-over picture light different
    // pixels.
    ship.x = 300.0f;
    ship.y = 200.0f;
    HitShip();
  }
};

TEST_F(DeathSequenceTest, ExplodesWithTheDamageSoundOnEveryEighthFrame) {
  std::vector<int> explosionFrames;
  std::vector<int> damageFrames;
  for (int frame = 1; frame <= 200; ++frame) {
    const size_t explosionsBefore = explosionList.size();
    if (PlaysOf(damageSound, [&] { StepShip(ship); }) > 0) damageFrames.push_back(frame);
    // Nothing here steps the explosions, so a longer list means that this frame added one.
    if (explosionList.size() > explosionsBefore) explosionFrames.push_back(frame);
    // Frame 200 is left out because life changes to LifeGameOver during it.
    if (frame < 200) {
      ASSERT_EQ(ship.life, LifeDying) << "frame " << frame;
    }
  }
  std::vector<int> everyEighth;
  for (int frame = 8; frame <= 200; frame += 8) everyEighth.push_back(frame);
  EXPECT_EQ(explosionFrames, everyEighth);
  EXPECT_EQ(damageFrames, everyEighth);
  for (const auto& explosion : explosionList) EXPECT_EQ(explosion->scale, 1.0);
}

TEST_F(DeathSequenceTest, The200thFramePlaysTheDeathSoundAndShowsTheGameOverPicture) {
  EXPECT_EQ(PlaysOf(deathSound,
                    [&] {
                      for (int frame = 1; frame < 200; ++frame) StepShip(ship);
                    }),
            0);
  EXPECT_EQ(ship.life, LifeDying);
  // Wipes the ships drawn over the 199 frames before, which would light the pixel tested at (300,
  // 200).
  ClearDrawScreen();
  EXPECT_EQ(PlaysOf(deathSound, [&] { StepShip(ship); }), 1);
  EXPECT_EQ(ship.life, LifeGameOver);
  EXPECT_EQ(ship.frameCount, 0);
  // Drawn at once, twice enlarged and centred, instead of the ship.
  EXPECT_EQ(Pixel(320, 240), 0xC80000u);
  // Ten pixels enlarged twice reach 10 from the centre, so 8 away is inside and 12 away is
  // outside.
  EXPECT_EQ(Pixel(320 + 8, 240 + 8), 0xC80000u);
  EXPECT_EQ(Pixel(320 + 12, 240), 0u);
  EXPECT_FALSE(Lit(300, 200)) << "the ship is not drawn under the game-over picture";
}

TEST_F(DeathSequenceTest, TheGameOverPictureStaysFor201FramesThenTheRunIsFinished) {
  for (int frame = 1; frame <= 200; ++frame) StepShip(ship);
  ASSERT_EQ(ship.life, LifeGameOver);
  int picturesShown = 1;  // the frame of the switch
  // The bound of 1000 makes the test fail instead of hanging if life stays at LifeGameOver.
  while (ship.life == LifeGameOver && picturesShown < 1000) {
    ClearDrawScreen();
    StepShip(ship);
    if (Lit(320, 240)) ++picturesShown;
  }
  // The frame of the switch plus counts 1 to 200. On the last one life changes first, but the
  // picture is still drawn.
  EXPECT_EQ(picturesShown, 201);
  EXPECT_EQ(ship.life, LifeRunFinished);
  EXPECT_EQ(ship.frameCount, 200);
}

TEST_F(DeathSequenceTest, ShakeOffsetsAreTwoDrawsXFirstGrowingWithTheCount) {
  SRand(4242);
  // The same draws in the same order as the sequence makes them.
  std::vector<std::pair<int, int>> offsets;
  for (int n = 1; n <= 16; ++n) {
    const int sx = GetRand(n) - n / 2;
    const int sy = GetRand(n) - n / 2;
    offsets.emplace_back(sx, sy);
  }
  // The same seed again, so StepShip receives the numbers recorded above. One extra draw or a
  // swapped x and y would shift the offsets.
  SRand(4242);
  for (int n = 1; n <= 16; ++n) StepShip(ship);

  // Counts 8 and 16 are the multiples of the interval within 16 frames; their offsets sit at
  // indices 7 and 15.
  ASSERT_EQ(explosionList.size(), 2u);
  const Explosion& at8 = *explosionList.front();
  const Explosion& at16 = *explosionList.back();
  EXPECT_EQ(at8.x, 300.0 + offsets[7].first);
  EXPECT_EQ(at8.y, 200.0 + offsets[7].second);
  EXPECT_EQ(at16.x, 300.0 + offsets[15].first);
  EXPECT_EQ(at16.y, 200.0 + offsets[15].second);
  for (int n = 1; n <= 16; ++n) {
    EXPECT_GE(offsets[n - 1].first, -(n / 2));
    EXPECT_LE(offsets[n - 1].first, n - n / 2);
  }
  // At n = 1 the half is 0 in integer division, so the draw of 0 or 1 is the offset itself.
  EXPECT_TRUE(offsets[0].first == 0 || offsets[0].first == 1);
}

}  // namespace
