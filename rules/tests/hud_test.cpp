/*
 * Checks the HUD's three lines, first as strings and then as pixels. The text tests call the
 * formatting functions directly. The drawing test goes through the game's own draw functions,
 * captures the top-left corner of the screen, and compares it with the same text drawn at fixed
 * positions on a cleared screen.
 */
#include "rules/hud.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "player/life_line.h"
#include "rules/damage.h"
#include "testsupport/play_fixture.h"
#include "testsupport/temp_directory.h"

namespace {

using testsupport::PlayFixture;

TEST(HudText, TheLifeLineNeverShowsTheEndStates) {
  const std::pair<int32_t, std::string> cases[] = {
      {3, "LIFE: 3"}, {0, "LIFE: 0"}, {-1, "LIFE: 0"}, {-2, "LIFE: 0"}, {-3, "LIFE: 0"},
  };
  for (const auto& [life, text] : cases) EXPECT_EQ(LifeText(life), text) << life;
}

// Both labels take 12 characters, so eight digits make 20 and the two numbers line up. A ninth
// digit widens the line to 21 characters instead of being dropped.
TEST(HudText, ScoresAreZeroFilledToEightDigitsAndNeverCut) {
  EXPECT_EQ(ScoreText(0), "SCORE     : 00000000");
  EXPECT_EQ(ScoreText(1234), "SCORE     : 00001234");
  EXPECT_EQ(ScoreText(123456789), "SCORE     : 123456789");
  EXPECT_EQ(HighScoreText(0, 0), "HIGH SCORE: 00000000");
  EXPECT_EQ(ScoreText(0).size(), 20u);
  EXPECT_EQ(HighScoreText(0, 0).size(), 20u);
}

TEST(HudText, TheHighScoreIsTheLargerOfTheRunAndTheBestEntry) {
  EXPECT_EQ(HighScoreText(100, 900), "HIGH SCORE: 00000900");
  EXPECT_EQ(HighScoreText(5024, 900), "HIGH SCORE: 00005024");
  EXPECT_EQ(HighScoreText(900, 900), "HIGH SCORE: 00000900");
}

class HudDrawTest : public PlayFixture {
 protected:
  // The lit pixels of the top-left corner, where the three lines go.
  static std::vector<uint32_t> Corner() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 56; ++y)
      for (int x = 0; x < 200; ++x) pixels.push_back(Pixel(x, y));
    return pixels;
  }
};

TEST_F(HudDrawTest, TheLinesAreDrawnInWhiteOneUnderTheOther) {
  // The table's best entry is its first, the largest.
  HighScoreTable table;
  {
    // Load creates a missing score.ini, so it runs in a temporary directory; the table starts as
    // ten zeros.
    testsupport::TempWorkingDirectory directory;
    table.Load();
  }
  table.Add(900);
  table.Add(300);
  score = 234;
  ship.life = 2;
  DrawLifeText(ship);
  DrawScoreText(table);
  const std::vector<uint32_t> drawn = Corner();

  ClearDrawScreen();
  const unsigned int white = GetColor(255, 255, 255);
  DrawFormatString(0, 0, white, "LIFE: 2");
  DrawFormatString(0, 16, white, "HIGH SCORE: 00000900");
  DrawFormatString(0, 32, white, "SCORE     : 00000234");
  EXPECT_EQ(drawn, Corner());
  EXPECT_EQ(Pixel(300, 100), 0u);
}

}  // namespace
