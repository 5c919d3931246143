#include "rules/level_banner.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/kit.h"
#include "testsupport/play_fixture.h"

namespace {

using testsupport::PlayFixture;

class LevelBannerTest : public PlayFixture {
 protected:
  static bool BannerRowLit() {
    for (int y = 232; y < 248; ++y)
      for (int x = 0; x < 640; ++x)
        if (Lit(x, y)) return true;
    return false;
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

  // Every character of the kit's font is 8 pixels wide: the banner's left edge
  // is 320 less half of 8 per character.
  struct Case {
    int32_t level;
    const char* text;
    int left;
  };
  const Case cases[] = {
      {9, "LEVEL 9", 320 - 28},
      {10, "LEVEL 10", 320 - 32},
      {559, "LEVEL 559", 320 - 36},
  };
  for (const Case& c : cases) {
    progress = Progress{c.level, 0};
    ClearDrawScreen();
    DrawLevelBanner(progress);
    std::vector<uint32_t> banner;
    for (int y = 232; y < 248; ++y)
      for (int x = 0; x < 640; ++x) banner.push_back(Pixel(x, y));
    // Exactly what the text drawn in white at that place looks like.
    ClearDrawScreen();
    DrawFormatString(c.left, 232, GetColor(255, 255, 255), c.text);
    std::vector<uint32_t> expected;
    for (int y = 232; y < 248; ++y)
      for (int x = 0; x < 640; ++x) expected.push_back(Pixel(x, y));
    EXPECT_EQ(banner, expected) << c.text;
  }
}

}  // namespace
