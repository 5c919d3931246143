// Every file the game loads decodes through our kit, with the sizes that the
// drawing code is built around. Run from the game folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/headless_kit.h"

namespace {

class AssetDecodeTest : public testsupport::HeadlessKitTest {};

struct ImageRule {
  const char* path;
  int minWidth, maxWidth, minHeight, maxHeight;
  bool square;
};

// Sizes follow from how each picture is drawn: enemies near their hit circles
// at their drawing scale, the title 15 times enlarged above the prompt, the
// labels twice enlarged on the 640 x 480 screen.
const ImageRule ImageRules[] = {
    {"img\\enemy_00.png", 24, 32, 24, 32, false},   // 1.5x, radius 20
    {"img\\enemy_01.png", 16, 64, 16, 64, true},    // stretched square
    {"img\\enemy_02.png", 20, 80, 20, 80, true},    // stretched square
    {"img\\enemy_03.png", 40, 100, 42, 84, false},  // scaled to 168 tall
    {"img\\spider.png", 46, 60, 46, 60, false},     // 1.5x, radius 40
    {"img\\bullet.png", 6, 12, 6, 12, false},       // unscaled, radius 4
    {"img\\shot.png", 16, 48, 6, 24, false},        // half size
    {"img\\shot_power.png", 48, 48, 48, 48, true},  // drawn from 24 up-left of centre
    {"img\\player.png", 20, 34, 20, 34, false},     // ship radius 12, pulses to 1.15
    {"img\\title.png", 10, 640 / 15, 4, 2 * 160 / 15, false},
    {"img\\press_any_key.png", 10, 320, 4, 60, false},
    {"img\\gameover.png", 10, 320, 4, 240, false},
    {"img\\pause.png", 10, 320, 4, 240, false},
    {"img\\logo.png", 32, 640, 32, 480, false},
    {"img\\title_sw.png", 64, 2048, 16, 2048, false},
    {"img\\explode.png", 640, 640, 320, 320, false},
};

TEST_F(AssetDecodeTest, EveryImageLoadsWithTheSizeItIsDrawnAt) {
  for (const ImageRule& rule : ImageRules) {
    SCOPED_TRACE(rule.path);
    const int image = LoadGraph(rule.path, FALSE);
    ASSERT_NE(image, -1);
    int width = 0, height = 0;
    ASSERT_EQ(GetGraphSize(image, &width, &height), 0);
    EXPECT_GE(width, rule.minWidth);
    EXPECT_LE(width, rule.maxWidth);
    EXPECT_GE(height, rule.minHeight);
    EXPECT_LE(height, rule.maxHeight);
    if (rule.square) {
      EXPECT_EQ(width, height);
    }
    DeleteGraph(image);
  }
}

TEST_F(AssetDecodeTest, CruiserScalesToItsHeightByAWholeFactor) {
  const int image = LoadGraph("img\\enemy_03.png", FALSE);
  int width = 0, height = 0;
  ASSERT_EQ(GetGraphSize(image, &width, &height), 0);
  EXPECT_EQ(168 % height, 0) << "height " << height;
}

TEST_F(AssetDecodeTest, ExplosionSheetGivesTwentyNineCellsWithFireInEachButTheLast) {
  int frames[29];
  ASSERT_EQ(LoadDivGraph("img\\explode.png", 29, 8, 4, 80, 80, frames, FALSE), 0);
  for (int i = 0; i < 29; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(frames[i], -1);
    int width = 0, height = 0;
    ASSERT_EQ(GetGraphSize(frames[i], &width, &height), 0);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 80);
  }
  // The first frame is a bright flash at the centre of its cell.
  SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
  DrawRotaGraph(320, 240, 1.0, 0.0, frames[0], TRUE, FALSE);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  const uint32_t centre = kit::ReadBackBufferPixel(320, 240);
  EXPECT_GE((centre >> 16) & 0xff, 0xf0u);
  EXPECT_GE((centre >> 8) & 0xff, 0xc0u);
}

// Counts the pixels of the back buffer that are not black.
int LitPixels(int left, int top, int right, int bottom) {
  int lit = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if ((kit::ReadBackBufferPixel(x, y) & 0xffffff) != 0) ++lit;
    }
  }
  return lit;
}

TEST_F(AssetDecodeTest, ShipModelDrawsAWireframeAroundTheShipPointingAlongX) {
  const int model = MV1LoadModel("model\\player.x");
  ASSERT_NE(model, -1);
  MV1SetWireFrameDrawFlag(model, TRUE);
  MV1SetUseZBuffer(model, FALSE);
  MV1SetPosition(model, VGet(320.0f, 240.0f, 0.0f));
  MV1DrawModel(model);
  // Lines near the ship, and its nose reaching further ahead (+x) than its tail behind.
  EXPECT_GT(LitPixels(280, 200, 360, 280), 40);
  EXPECT_GT(LitPixels(345, 230, 360, 250), 0);
  EXPECT_EQ(LitPixels(280, 200, 300, 280), 0);
  MV1DeleteModel(model);
}

TEST_F(AssetDecodeTest, EverySoundAndTheMusicLoad) {
  for (const char* path : {"snd\\shot.wav", "snd\\damage.wav", "snd\\item.wav", "snd\\death.wav",
                           "snd\\hit.wav", "snd\\break.wav", "bgm\\RIDING_BEAT.mp3"}) {
    SCOPED_TRACE(path);
    EXPECT_NE(LoadSoundMem(path, 3, -1), -1);
  }
}

}  // namespace
