// Power items: drift, leaving the field, drawing and clearing.
#include "effects/power_items.h"

#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/headless_kit.h"

namespace {

// The mask drops the top byte, so only the colour decides whether a pixel is lit.
bool IsLit(int x, int y) { return (kit::ReadBackBufferPixel(x, y) & 0x00FFFFFFu) != 0; }

// Starts each test with no items and a plain white picture, so any lit pixel must come from an
// item. The list and the picture handle are globals and are reset afterwards.
class PowerItemsTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    testsupport::HeadlessKitTest::SetUp();
    // The picture is painted on an off-screen surface instead of being loaded from a file. Drawing
    // must then return to the back screen, or the items would land on the picture itself and the
    // pixel checks would see nothing.
    powerItemImage = MakeScreen(48, 48, TRUE);
    SetDrawScreen(powerItemImage);
    DrawBox(0, 0, 48, 48, GetColor(255, 255, 255), TRUE);
    SetDrawScreen(DX_SCREEN_BACK);
    powerItemList.clear();
  }
  void TearDown() override {
    powerItemList.clear();
    powerItemImage = -1;
  }
};

// The bounds are -100 and 740 across, -100 and 580 down, and touching one is enough to go. From
// -98.5 the first move reaches -99.5, which stays, and the second -100.5, which does not.
TEST_F(PowerItemsTest, ItemOnOrBeyondABoundIsGoneInThatMove) {
  struct Case {
    const char* what;
    double x, y, vx, vy;
    bool staysAfterOneMove;
    bool staysAfterTwoMoves;
  };
  const Case cases[] = {
      {"left from -98.5", -98.5, 240.0, -1.0, 0.0, true, false},
      {"left onto -100", -99.0, 240.0, -1.0, 0.0, false, false},
      {"right onto 740", 739.0, 240.0, 1.0, 0.0, false, false},
      {"right to 739.5", 738.5, 240.0, 1.0, 0.0, true, false},
      {"up onto -100", 320.0, -99.5, 0.0, -0.5, false, false},
      {"down onto 580", 320.0, 579.0, 0.0, 1.0, false, false},
      {"down to 579.5", 320.0, 578.5, 0.0, 1.0, true, false},
      {"drifting in the field", 320.0, 240.0, 0.7, -0.3, true, true},
  };
  for (const Case& c : cases) {
    powerItemList.clear();
    SpawnPowerItem(c.x, c.y, c.vx, c.vy);
    MovePowerItems();
    EXPECT_EQ(powerItemList.size(), c.staysAfterOneMove ? 1u : 0u) << c.what;
    // For an item already gone this runs on an empty list and must leave it empty.
    MovePowerItems();
    EXPECT_EQ(powerItemList.size(), c.staysAfterTwoMoves ? 1u : 0u) << c.what;
  }
}

// Steps of 0.5 and -0.25 are exact in binary, so four moves give exactly 302 and 199 and plain
// equality holds.
TEST_F(PowerItemsTest, ItemDriftsByItsVelocityEachMove) {
  SpawnPowerItem(300.0, 200.0, 0.5, -0.25);
  for (int i = 0; i < 4; ++i) MovePowerItems();
  ASSERT_EQ(powerItemList.size(), 1u);
  EXPECT_EQ(powerItemList.front()->x, 302.0);
  EXPECT_EQ(powerItemList.front()->y, 199.0);
}

// The centre truncates to 300, 200, so the 48-pixel picture covers columns 276 to 323 and rows 176
// to 223. Rounding 300.7 up would leave column 276 dark.
TEST_F(PowerItemsTest, DrawnWithItsTopLeft24PixelsFromTheTruncatedCentre) {
  SpawnPowerItem(300.7, 200.2, 0.0, 0.0);
  DrawPowerItems();
  EXPECT_TRUE(IsLit(276, 176));
  EXPECT_FALSE(IsLit(275, 176));
  EXPECT_FALSE(IsLit(276, 175));
  EXPECT_TRUE(IsLit(323, 223));
  EXPECT_FALSE(IsLit(324, 223));
  EXPECT_FALSE(IsLit(323, 224));
}

TEST_F(PowerItemsTest, CollectedItemIsFreedByTheNextPassWithoutBeingDrawn) {
  SpawnPowerItem(100.0, 100.0, 0.0, 0.0);
  SpawnPowerItem(300.0, 300.0, 0.0, 0.0);
  // Marks the first item dead but leaves it in the list. The drawing pass has to erase it and
  // still go on to draw the second.
  powerItemList.front()->alive = false;
  DrawPowerItems();
  ASSERT_EQ(powerItemList.size(), 1u);
  EXPECT_EQ(powerItemList.front()->x, 300.0);
  EXPECT_FALSE(IsLit(100, 100));
  EXPECT_TRUE(IsLit(300, 300));

  powerItemList.front()->alive = false;
  MovePowerItems();
  EXPECT_TRUE(powerItemList.empty());
}

TEST_F(PowerItemsTest, ClearRemovesEveryItem) {
  SpawnPowerItem(100.0, 100.0, 0.0, 0.0);
  SpawnPowerItem(200.0, 100.0, 0.3, 0.1);
  // One item is alive and one dead, since clearing must drop both whatever their flag.
  powerItemList.back()->alive = false;
  ClearPowerItems();
  EXPECT_TRUE(powerItemList.empty());
  DrawPowerItems();
  EXPECT_FALSE(IsLit(100, 100));
}

}  // namespace
