#include "rules/level_banner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kit/kit.h"
#include "player/tests/play_fixture.h"

namespace {

using playtest::PlayFixture;

class LevelBannerTest : public PlayFixture {
 protected:
  static bool BannerRowLit() {
    for (int y = 232; y < 248; ++y)
      for (int x = 0; x < 640; ++x)
        if (Lit(x, y)) return true;
    return false;
  }
  static int LeftmostLitColumn() {
    for (int x = 0; x < 640; ++x)
      for (int y = 232; y < 248; ++y)
        if (Lit(x, y)) return x;
    return -1;
  }
};

TEST_F(LevelBannerTest, ShowsForExactly120FramesCountingTheOpening) {
  int shown = 0;
  for (int frame = 0; frame < 150; ++frame) {
    ClearDrawScreen();
    DrawLevelBanner(progress);
    if (BannerRowLit()) ++shown;
    EXPECT_EQ(progress.timer, frame < 120 ? frame + 1 : 120);
  }
  EXPECT_EQ(shown, 120);

  // Held by the wave script while the wave plays: nothing drawn, nothing counted.
  progress.timer = WaveInPlayTimer;
  ClearDrawScreen();
  DrawLevelBanner(progress);
  EXPECT_EQ(progress.timer, WaveInPlayTimer);
  EXPECT_FALSE(BannerRowLit());
}

TEST_F(LevelBannerTest, ReadsLevelAndIsCentredByItsMeasuredWidth) {
  EXPECT_EQ(LevelBannerText(1), "LEVEL 1");
  EXPECT_EQ(LevelBannerText(559), "LEVEL 559");

  int leftmost[2] = {};
  const int levels[2] = {9, 10};
  for (int i = 0; i < 2; ++i) {
    const char* text = i == 0 ? "LEVEL 9" : "LEVEL 10";
    progress = Progress{levels[i], 0};
    ClearDrawScreen();
    DrawLevelBanner(progress);
    leftmost[i] = LeftmostLitColumn();
    // Exactly what the text drawn in white at the centred place looks like.
    const int width = GetDrawStringWidth(text, static_cast<int>(std::strlen(text)), FALSE);
    ASSERT_GT(width, 0);
    std::vector<uint32_t> banner;
    for (int y = 232; y < 248; ++y)
      for (int x = 0; x < 640; ++x) banner.push_back(Pixel(x, y));
    ClearDrawScreen();
    DrawFormatString(320 - width / 2, 232, GetColor(255, 255, 255), text);
    std::vector<uint32_t> expected;
    for (int y = 232; y < 248; ++y)
      for (int x = 0; x < 640; ++x) expected.push_back(Pixel(x, y));
    EXPECT_EQ(banner, expected) << text;
  }
  EXPECT_LT(leftmost[1], leftmost[0]);
}

}  // namespace
