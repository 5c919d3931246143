// Drawing with pixels off, as the best-scores board's verifier plays: every
// call gives the result it gives with pixels on, and no pixel changes.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/tests/test_images.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

using kit_test::BackBufferRgb;
using kit_test::Rgb;

class DrawPixelsTest : public testsupport::HeadlessKitTest {
 protected:
  // Runs even when an ASSERT ends the test while pixels are off, so the setting does not leak into
  // the next test.
  void TearDown() override { kit::SetDrawPixels(true); }
  testsupport::TempWorkingDirectory directory;
};

TEST_F(DrawPixelsTest, CallsGiveTheirResultsAndLeaveThePixels) {
  ASSERT_TRUE(kit_test::WriteSolidPng("red.png", 8, 8, 0xFFFF0000u));
  const int red = LoadGraph("red.png");
  ASSERT_NE(red, -1);
  // One image is loaded here, so a handle this far past it belongs to none.
  const int missing = red + 1000;
  DrawBox(0, 0, 640, 480, GetColor(0, 0, 255), TRUE);
  const Rgb blue = BackBufferRgb(100, 100);

  // Each call covers (100, 100), the pixel checked below; DrawGraph, for one, fills 96 to 103 both
  // ways.
  const struct {
    const char* call;
    int (*draw)(int handle);
  } calls[] = {
      {"DrawGraph", [](int handle) { return DrawGraph(96, 96, handle, TRUE); }},
      {"DrawRotaGraph",
       [](int handle) { return DrawRotaGraph(100, 100, 2.0, 0.5, handle, TRUE, FALSE); }},
      {"DrawExtendGraph",
       [](int handle) { return DrawExtendGraph(90, 90, 120, 120, handle, TRUE); }},
  };
  for (const auto& each : calls) {
    SCOPED_TRACE(each.call);
    kit::SetDrawPixels(false);
    EXPECT_EQ(each.draw(red), 0);
    EXPECT_EQ(each.draw(missing), -1);
    EXPECT_EQ(BackBufferRgb(100, 100), blue);
    kit::SetDrawPixels(true);
    // Only the failing call is made with pixels on, so the blue is still there for the next entry.
    EXPECT_EQ(each.draw(missing), -1);
  }
  kit::SetDrawPixels(false);
  EXPECT_EQ(ClearDrawScreen(), 0);
  EXPECT_EQ(BackBufferRgb(100, 100), blue);
  // On again, the same call draws.
  kit::SetDrawPixels(true);
  EXPECT_EQ(DrawGraph(96, 96, red, TRUE), 0);
  // Shows that the pixel was within reach all along, so the unchanged blue above came from the
  // setting and not from a misplaced draw.
  EXPECT_NE(BackBufferRgb(100, 100), blue);
}

}  // namespace
