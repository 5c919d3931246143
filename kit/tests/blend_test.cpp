// Blend modes and brightness, read back as pixels of a headless frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
  // The base set-up comes first because everything after it needs a running kit. A failed ASSERT
  // here ends the set-up and the test body is skipped, so no test draws with a handle of -1. The
  // backdrop goes down last, for the tests that draw only once.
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
  // Puts back the settings that leave colours as they are, whichever mode or brightness the test
  // stopped at, even when an ASSERT ended it early.
  void TearDown() override {
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    SetDrawBright(255, 255, 255);
  }

  // A member, so it is constructed before SetUp runs and is in place when the images are written
  // and loaded by bare file name.
  testsupport::TempWorkingDirectory directory;
  int opaque = -1;
  int half = -1;
};

struct BlendCase {
  const char* name;
  int mode;
  int param;
  // Multiplies the source before the mode combines it. With (128, 0, 255) and additive at 255, the
  // source (200, 100, 40) becomes (100, 0, 40) and the sum is (200, 50, 240); dimming the sum
  // instead would leave no green at all.
  int brightRed, brightGreen, brightBlue;
  bool halfAlphaImage;
  // FALSE drops the image's own alpha but not the mode's parameter: the half-alpha image at alpha
  // 128 gives (150, 75, 120) with FALSE, and (125, 62, 160) with TRUE, where the two alphas
  // multiply to about a quarter.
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
  // A plain function pointer, so the lambdas in the table cannot capture anything: position, scale
  // and angle are fixed inside each, and only the handle and the flag vary.
  int (*draw)(int handle, int transFlag);
  int cx, cy;
};

// The images are 4 by 4, so DrawGraph at (10, 20) covers x 10 to 13 and y 20 to 23 and is sampled
// at (11, 21). The others are sampled at or next to their centres, away from edges that turning or
// scaling may soften. A new entry must keep clear of (5, 5), which the test expects to stay
// backdrop.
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
      // Boxes follow the blend mode and brightness too, so both are reset before the backdrop is
      // painted; otherwise the case before would tint it and this case would start from the wrong
      // colour.
      SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
      SetDrawBright(255, 255, 255);
      DrawBox(0, 0, 640, 480, GetColor(Backdrop.r, Backdrop.g, Backdrop.b), TRUE);
      SetDrawBlendMode(c.mode, c.param);
      SetDrawBright(c.brightRed, c.brightGreen, c.brightBlue);
      ASSERT_EQ(call.draw(c.halfAlphaImage ? half : opaque, c.transFlag), 0);
      // One step of tolerance per channel covers rounding: inverted source at 128 gives a green of
      // about 102.7, which may be stored as 102 or 103.
      EXPECT_PRED3(kit_test::Near, BackBufferRgb(call.cx, call.cy), c.expected, 1);
      EXPECT_EQ(BackBufferRgb(5, 5), Backdrop) << "drawn beyond the image";
    }
  }
}

// The three shapes lie apart, so each blends with the bare backdrop and not with the result of the
// one before.
TEST_F(BlendTest, PrimitivesFollowTheBlendModeAndBrightness) {
  const unsigned int source = GetColor(200, 100, 40);
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
  DrawBox(0, 0, 10, 10, source, TRUE);
  EXPECT_PRED3(kit_test::Near, BackBufferRgb(5, 5), (Rgb{150, 75, 120}), 1);
  SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
  DrawPixel(20, 20, source);
  // Exact, since full opacity needs no rounding: 100 + 200 saturates at 255, 50 + 100 is 150 and
  // 200 + 40 is 240.
  EXPECT_EQ(BackBufferRgb(20, 20), (Rgb{255, 150, 240}));
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  SetDrawBright(128, 255, 64);
  DrawPixel(30, 30, source);
  EXPECT_EQ(BackBufferRgb(30, 30), (Rgb{100, 100, 10}));
}

// Boxes and text in (200, 100, 40) over the backdrop (100, 50, 200), worked
// by hand: alpha gives (source p + backdrop (255 - p)) / 255 per channel; the
// inverted mode does the same with 255 - source, here (55, 155, 215). The
// figures are rounded down; the kit may come out one lower still.
struct OpacityCase {
  int mode;
  int opacity;
  Rgb expected;
};
// At opacity 1 the blue is (40 + 200 * 254) / 255, about 199.4, so 199: a single step from the
// backdrop. At 64 the red is (200 * 64 + 100 * 191) / 255, about 125.1, so 125.
const OpacityCase opacityCases[] = {
    {DX_BLENDMODE_ALPHA, 0, {100, 50, 200}},    {DX_BLENDMODE_ALPHA, 1, {100, 50, 199}},
    {DX_BLENDMODE_ALPHA, 64, {125, 62, 159}},   {DX_BLENDMODE_ALPHA, 128, {150, 75, 119}},
    {DX_BLENDMODE_ALPHA, 192, {175, 87, 79}},   {DX_BLENDMODE_ALPHA, 254, {199, 99, 40}},
    {DX_BLENDMODE_ALPHA, 255, {200, 100, 40}},  {DX_BLENDMODE_INVSRC, 0, {100, 50, 200}},
    {DX_BLENDMODE_INVSRC, 64, {88, 76, 203}},   {DX_BLENDMODE_INVSRC, 128, {77, 102, 207}},
    {DX_BLENDMODE_INVSRC, 192, {66, 129, 211}}, {DX_BLENDMODE_INVSRC, 255, {55, 155, 215}},
};

TEST_F(BlendTest, BoxesBlendAtTheOpacityAsked) {
  const unsigned int source = GetColor(200, 100, 40);
  for (const OpacityCase& c : opacityCases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " opacity " + std::to_string(c.opacity));
    // Only the mode needs resetting before the repaint, as this test leaves the brightness alone.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DrawBox(0, 0, 640, 480, GetColor(Backdrop.r, Backdrop.g, Backdrop.b), TRUE);
    SetDrawBlendMode(c.mode, c.opacity);
    DrawBox(100, 100, 200, 150, source, TRUE);
    DrawBox(300, 100, 400, 150, source, FALSE);
    EXPECT_PRED3(kit_test::Near, BackBufferRgb(150, 125), c.expected, 1) << "filled";
    // Taken on the left side at half height, away from the corners where two sides meet and a
    // pixel could be blended twice.
    EXPECT_PRED3(kit_test::Near, BackBufferRgb(300, 125), c.expected, 1) << "outline";
    EXPECT_EQ(BackBufferRgb(350, 125), Backdrop) << "inside the outline";
  }
}

TEST_F(BlendTest, TextBlendsAtTheOpacityAsked) {
  const unsigned int source = GetColor(200, 100, 40);
  // Where the strokes fall: the text drawn once, unblended, on black.
  ClearDrawScreen();
  // White on black makes the mask: a pixel that is not pure black counts as a stroke. The loops
  // below then hold each stroke pixel to the full blended colour, so glyphs with softened edges
  // would fail here.
  DrawFormatString(100, 100, GetColor(255, 255, 255), "HM#");
  std::vector<std::pair<int, int>> strokes;
  std::vector<std::pair<int, int>> gaps;
  for (int y = 100; y < 116; ++y) {
    for (int x = 100; x < 124; ++x) {
      (BackBufferRgb(x, y) == Rgb{0, 0, 0} ? gaps : strokes).emplace_back(x, y);
    }
  }
  // Guards the loops below, which would pass without checking a pixel if the text had drawn
  // nothing or had filled its whole area.
  ASSERT_GT(strokes.size(), 20u);
  ASSERT_GT(gaps.size(), 20u);
  for (const OpacityCase& c : opacityCases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " opacity " + std::to_string(c.opacity));
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DrawBox(0, 0, 640, 480, GetColor(Backdrop.r, Backdrop.g, Backdrop.b), TRUE);
    SetDrawBlendMode(c.mode, c.opacity);
    // Same place and same string as the mask, or the recorded strokes and gaps would no longer
    // match.
    DrawFormatString(100, 100, source, "HM#");
    for (const auto& [x, y] : strokes) {
      ASSERT_PRED3(kit_test::Near, BackBufferRgb(x, y), c.expected, 1) << x << ", " << y;
    }
    for (const auto& [x, y] : gaps) ASSERT_EQ(BackBufferRgb(x, y), Backdrop) << x << ", " << y;
  }
}

// The pause screen's dimming: black at opacity 128 over the whole frame.
TEST_F(BlendTest, HalfOpaqueBlackBoxDimsTheFrame) {
  // Black adds nothing, so each channel keeps 127/255 of itself: 100 becomes about 49.8, 50 about
  // 24.9 and 200 about 99.6.
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
  DrawBox(0, 0, 640, 480, GetColor(0, 0, 0), TRUE);
  // The two extreme corners show that the box reaches the first and the last pixel of the frame;
  // one that stopped a pixel short would leave (639, 479) at the backdrop.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{639, 479}, std::pair{320, 240}}) {
    EXPECT_PRED3(kit_test::Near, BackBufferRgb(x, y), (Rgb{50, 25, 100}), 1);
  }
}

// 999 must act as 255, which leaves the source alone; wrapping to a byte would give 231 and let
// the backdrop through.
TEST_F(BlendTest, ParametersOutsideTheRangeAreClamped) {
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 999);
  ASSERT_EQ(DrawGraph(0, 0, opaque, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(1, 1), (Rgb{200, 100, 40}));
  // Clamps to (0, 255, 255), taking away the red and keeping green and blue. The brightness must
  // also outlast the change of mode on the next line.
  SetDrawBright(-5, 300, 255);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  ASSERT_EQ(DrawGraph(0, 0, opaque, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(1, 1), (Rgb{0, 100, 40}));
}

}  // namespace
