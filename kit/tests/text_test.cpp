// Text in the default font: its width, its placement and its crisp white pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/tests/test_images.h"
#include "testsupport/headless_kit.h"

namespace {

using kit_test::BackBufferRgb;
using kit_test::Rgb;

class TextTest : public testsupport::HeadlessKitTest {};

struct Bounds {
  // The bounds start inside out, so the first lit pixel replaces all four. With nothing lit they
  // stay that way and lit is 0, so check lit before trusting them.
  int left = 10000, top = 10000, right = -1, bottom = -1;
  int lit = 0;
};

// Scans up to but not including x1 and y1, while the right and bottom returned are themselves lit.
Bounds LitArea(int x0, int y0, int x1, int y1) {
  Bounds b;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (BackBufferRgb(x, y) == Rgb{0, 0, 0}) continue;
      ++b.lit;
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

TEST_F(TextTest, EveryCharacterAdvancesEightPixels) {
  struct Case {
    const char* text;
    int length;
    int width;
  };
  // The length, not the terminator, sets the width: "LEVEL 10" cut to 5 characters gives 5 * 8 =
  // 40.
  const Case cases[] = {
      {"LEVEL 1", 7, 56},  {"LEVEL 10", 8, 64}, {"SCORE     : 00000000", 20, 160},
      {"LEVEL 10", 5, 40}, {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetDrawStringWidth(c.text, c.length), c.width) << c.text << " / " << c.length;
  }
}

TEST_F(TextTest, TextLiesInItsLineBelowAndRightOfThePoint) {
  ASSERT_EQ(DrawFormatString(100, 50, GetColor(255, 255, 255), "HIGH SCORE: 00001234"), 0);
  // The area reaches past the expected line on every side, so stray pixels would widen the bounds.
  const Bounds b = LitArea(80, 30, 300, 90);
  ASSERT_GT(b.lit, 100);
  EXPECT_GE(b.left, 100);
  EXPECT_LT(b.left, 100 + 8);
  EXPECT_GE(b.top, 50);
  EXPECT_LT(b.bottom, 50 + 16);
  EXPECT_LT(b.right, 100 + 20 * 8);
  // The twentieth character's cell spans columns 252 to 259, and something must be lit in it.
  EXPECT_GE(b.right, 100 + 19 * 8);
}

TEST_F(TextTest, WhiteTextOnBlackHasOnlyWhiteAndBlackPixels) {
  DrawFormatString(0, 0, GetColor(255, 255, 255), "LIFE: 3 SCORE 0123456789 @#&%%");
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 31 * 8; ++x) {
      const Rgb seen = BackBufferRgb(x, y);
      ASSERT_TRUE(seen == (Rgb{0, 0, 0}) || seen == (Rgb{255, 255, 255}))
          << "(" << x << ", " << y << ")";
    }
  }
}

TEST_F(TextTest, FormatArgumentsAreFilledIn) {
  DrawFormatString(0, 0, GetColor(255, 255, 255), "LEVEL %d", 12);
  // The finished text, 100 rows lower in the same frame, is the reference for the formatted one.
  DrawFormatString(0, 100, GetColor(255, 255, 255), "LEVEL 12");
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8 * 8; ++x) {
      ASSERT_EQ(BackBufferRgb(x, y), BackBufferRgb(x, 100 + y)) << "(" << x << ", " << y << ")";
    }
  }
}

TEST_F(TextTest, TextTakesItsColour) {
  DrawFormatString(0, 0, GetColor(255, 0, 0), "MMMM");
  const Bounds b = LitArea(0, 0, 32, 16);
  // With nothing lit the loops below would run zero times and pass.
  ASSERT_GT(b.lit, 0);
  for (int y = b.top; y <= b.bottom; ++y) {
    for (int x = b.left; x <= b.right; ++x) {
      const Rgb seen = BackBufferRgb(x, y);
      ASSERT_TRUE(seen == (Rgb{0, 0, 0}) || seen == (Rgb{255, 0, 0}));
    }
  }
}

}  // namespace
