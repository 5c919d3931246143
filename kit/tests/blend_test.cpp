// Blend modes and brightness, read back as pixels of a headless frame.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "kit/tests/test_images.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

using kit_test::BackBufferRgb;
using kit_test::Rgb;

constexpr Rgb Backdrop{100, 50, 200};

class BlendTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    ASSERT_TRUE(kit_test::WriteSolidPng("opaque.png", 4, 4, 0xFFC86428u));  // (200, 100, 40)
    ASSERT_TRUE(kit_test::WriteSolidPng("half.png", 4, 4, 0x80C86428u));    // same, alpha 128
    opaque = LoadGraph("opaque.png");
    half = LoadGraph("half.png");
    ASSERT_NE(opaque, -1);
    ASSERT_NE(half, -1);
    DrawBox(0, 0, 640, 480, GetColor(Backdrop.r, Backdrop.g, Backdrop.b), TRUE);
  }
  void TearDown() override {
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    SetDrawBright(255, 255, 255);
  }

  testsupport::TempWorkingDirectory directory;
  int opaque = -1;
  int half = -1;
};

struct BlendCase {
  const char* name;
  int mode;
  int param;
  int brightRed, brightGreen, brightBlue;
  bool halfAlphaImage;
  int transFlag;
  Rgb expected;
};

// Source (200, 100, 40) over the backdrop (100, 50, 200).
const BlendCase blendCases[] = {
    {"none copies the source", DX_BLENDMODE_NOBLEND, 0, 255, 255, 255, false, TRUE, {200, 100, 40}},
    {"none blends by the image's own alpha",
     DX_BLENDMODE_NOBLEND,
     0,
     255,
     255,
     255,
     true,
     TRUE,
     {150, 75, 120}},
    {"none without transparency draws opaque",
     DX_BLENDMODE_NOBLEND,
     0,
     255,
     255,
     255,
     true,
     FALSE,
     {200, 100, 40}},
    {"alpha at 128 is halfway",
     DX_BLENDMODE_ALPHA,
     128,
     255,
     255,
     255,
     false,
     TRUE,
     {150, 75, 120}},
    {"alpha at 0 leaves the backdrop",
     DX_BLENDMODE_ALPHA,
     0,
     255,
     255,
     255,
     false,
     TRUE,
     {100, 50, 200}},
    {"alpha multiplies the image's alpha",
     DX_BLENDMODE_ALPHA,
     128,
     255,
     255,
     255,
     true,
     TRUE,
     {125, 62, 160}},
    {"alpha without transparency ignores the image's alpha",
     DX_BLENDMODE_ALPHA,
     128,
     255,
     255,
     255,
     true,
     FALSE,
     {150, 75, 120}},
    {"additive at 255 adds and saturates",
     DX_BLENDMODE_ADD,
     255,
     255,
     255,
     255,
     false,
     TRUE,
     {255, 150, 240}},
    {"additive at 128 adds half",
     DX_BLENDMODE_ADD,
     128,
     255,
     255,
     255,
     false,
     TRUE,
     {200, 100, 220}},
    {"inverted source at 255",
     DX_BLENDMODE_INVSRC,
     255,
     255,
     255,
     255,
     false,
     TRUE,
     {55, 155, 215}},
    {"inverted source at 128 is halfway",
     DX_BLENDMODE_INVSRC,
     128,
     255,
     255,
     255,
     false,
     TRUE,
     {77, 102, 207}},
    {"brightness multiplies each channel",
     DX_BLENDMODE_NOBLEND,
     0,
     128,
     255,
     64,
     false,
     TRUE,
     {100, 100, 10}},
    {"brightness applies before adding",
     DX_BLENDMODE_ADD,
     255,
     128,
     0,
     255,
     false,
     TRUE,
     {200, 50, 240}},
};

// Each blend case through each way of drawing an image; (cx, cy) lies inside the drawn image.
struct DrawCall {
  const char* name;
  int (*draw)(int handle, int transFlag);
  int cx, cy;
};

const DrawCall drawCalls[] = {
    {"DrawGraph", [](int h, int t) { return DrawGraph(10, 20, h, t); }, 11, 21},
    {"DrawRotaGraph turned", [](int h, int t) { return DrawRotaGraph(100, 100, 3.0, 0.7, h, t); },
     100, 100},
    {"DrawRotaGraph scaled", [](int h, int t) { return DrawRotaGraph(200, 100, 2.5, 0.0, h, t); },
     201, 101},
    {"DrawExtendGraph", [](int h, int t) { return DrawExtendGraph(300, 300, 340, 310, h, t); }, 320,
     305},
};

TEST_F(BlendTest, EachModeGivesTheExpectedPixel) {
  for (const DrawCall& call : drawCalls) {
    for (const BlendCase& c : blendCases) {
      SCOPED_TRACE(std::string(call.name) + ": " + c.name);
      SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
      SetDrawBright(255, 255, 255);
      DrawBox(0, 0, 640, 480, GetColor(Backdrop.r, Backdrop.g, Backdrop.b), TRUE);
      SetDrawBlendMode(c.mode, c.param);
      SetDrawBright(c.brightRed, c.brightGreen, c.brightBlue);
      ASSERT_EQ(call.draw(c.halfAlphaImage ? half : opaque, c.transFlag), 0);
      EXPECT_PRED3(kit_test::Near, BackBufferRgb(call.cx, call.cy), c.expected, 1);
      EXPECT_EQ(BackBufferRgb(5, 5), Backdrop) << "drawn beyond the image";
    }
  }
}

TEST_F(BlendTest, PrimitivesFollowTheBlendModeAndBrightness) {
  const unsigned int source = GetColor(200, 100, 40);
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
  DrawBox(0, 0, 10, 10, source, TRUE);
  EXPECT_PRED3(kit_test::Near, BackBufferRgb(5, 5), (Rgb{150, 75, 120}), 1);
  SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
  DrawPixel(20, 20, source);
  EXPECT_EQ(BackBufferRgb(20, 20), (Rgb{255, 150, 240}));
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  SetDrawBright(128, 255, 64);
  DrawPixel(30, 30, source);
  EXPECT_EQ(BackBufferRgb(30, 30), (Rgb{100, 100, 10}));
}

// The pause screen's dimming: black at opacity 128 over the whole frame.
TEST_F(BlendTest, HalfOpaqueBlackBoxDimsTheFrame) {
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
  DrawBox(0, 0, 640, 480, GetColor(0, 0, 0), TRUE);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{639, 479}, std::pair{320, 240}}) {
    EXPECT_PRED3(kit_test::Near, BackBufferRgb(x, y), (Rgb{50, 25, 100}), 1);
  }
}

TEST_F(BlendTest, ParametersOutsideTheRangeAreClamped) {
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 999);
  ASSERT_EQ(DrawGraph(0, 0, opaque, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(1, 1), (Rgb{200, 100, 40}));
  SetDrawBright(-5, 300, 255);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  ASSERT_EQ(DrawGraph(0, 0, opaque, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(1, 1), (Rgb{0, 100, 40}));
}

}  // namespace
