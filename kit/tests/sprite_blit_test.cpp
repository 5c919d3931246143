// The kit's own blitter against SDL's renderer, which drew every image before:
// unturned drawings give the very same frame in every blend mode; scaled and
// turned ones follow one written rule, the image's pixel under the centre of
// each covered pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/tests/test_images.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

using kit_test::BackBufferRgb;
using kit_test::Rgb;

class SpriteBlitTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    // Every alpha and a spread of colours: pixel (x, y) has alpha 16 * y + x.
    ASSERT_TRUE(kit_test::WritePng("sprite.png", 16, 16, [](int x, int y) {
      const auto alpha = static_cast<uint32_t>(16 * y + x);
      const auto red = static_cast<uint32_t>(x * 17);
      const auto green = static_cast<uint32_t>(255 - y * 13);
      const auto blue = static_cast<uint32_t>((x * y * 7) % 256);
      return (alpha << 24u) | (red << 16u) | (green << 8u) | blue;
    }));
    // An opaque backdrop of many colours under each drawing.
    ASSERT_TRUE(kit_test::WritePng("backdrop.png", 64, 48, [](int x, int y) {
      const auto value = static_cast<uint32_t>(x * 2654435761u + y * 40503u);
      return 0xFF000000u | (value & 0xFFFFFFu);
    }));
    sprite = LoadGraph("sprite.png");
    backdrop = LoadGraph("backdrop.png");
    ASSERT_NE(sprite, -1);
    ASSERT_NE(backdrop, -1);
  }
  void TearDown() override {
    kit::UseSdlBlitter(false);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    SetDrawBright(255, 255, 255);
  }

  // The frame after the drawing, through the chosen blitter.
  std::vector<uint32_t> FrameOf(bool sdl, const std::function<void()>& draw) {
    kit::UseSdlBlitter(sdl);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    SetDrawBright(255, 255, 255);
    ClearDrawScreen();
    DrawExtendGraph(0, 0, 640, 480, backdrop, FALSE);
    draw();
    std::vector<uint32_t> frame;
    frame.reserve(640 * 480);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) frame.push_back(kit::ReadBackBufferPixel(x, y) & 0xFFFFFFu);
    }
    return frame;
  }

  testsupport::TempWorkingDirectory directory;
  int sprite = -1;
  int backdrop = -1;
};

struct ModeCase {
  const char* name;
  int mode;
  int param;
  int red, green, blue;
  int transFlag;
};

const ModeCase modeCases[] = {
    {"no blending", DX_BLENDMODE_NOBLEND, 0, 255, 255, 255, TRUE},
    {"no blending, no transparency", DX_BLENDMODE_NOBLEND, 0, 255, 255, 255, FALSE},
    {"no blending, tinted", DX_BLENDMODE_NOBLEND, 0, 128, 200, 30, TRUE},
    {"no blending, the resting brightness", DX_BLENDMODE_NOBLEND, 0, 254, 254, 254, TRUE},
    {"alpha 128", DX_BLENDMODE_ALPHA, 128, 255, 255, 255, TRUE},
    {"alpha 77, tinted", DX_BLENDMODE_ALPHA, 77, 90, 255, 160, TRUE},
    {"alpha 200, no transparency", DX_BLENDMODE_ALPHA, 200, 255, 255, 255, FALSE},
    {"additive 255", DX_BLENDMODE_ADD, 255, 255, 255, 255, TRUE},
    {"additive 255, resting brightness", DX_BLENDMODE_ADD, 255, 254, 254, 254, TRUE},
    // The same brightness as the one before, blended another way.
    {"alpha 255, resting brightness", DX_BLENDMODE_ALPHA, 255, 254, 254, 254, TRUE},
    {"additive 100, tinted", DX_BLENDMODE_ADD, 100, 0, 255, 128, TRUE},
    {"inverted 255", DX_BLENDMODE_INVSRC, 255, 255, 255, 255, TRUE},
    {"inverted 90, no transparency", DX_BLENDMODE_INVSRC, 90, 255, 255, 255, FALSE},
};

struct PlaceCase {
  const char* name;
  std::function<void(int image, int transFlag)> draw;
};

TEST_F(SpriteBlitTest, UnturnedDrawingsGiveSdlsFrame) {
  const PlaceCase places[] = {
      {"DrawGraph", [](int h, int t) { DrawGraph(100, 50, h, t); }},
      {"DrawGraph over the top-left corner", [](int h, int t) { DrawGraph(-5, -9, h, t); }},
      {"DrawGraph over the bottom-right corner", [](int h, int t) { DrawGraph(630, 470, h, t); }},
      {"DrawRotaGraph at scale 1", [](int h, int t) { DrawRotaGraph(300, 200, 1.0, 0.0, h, t); }},
      {"DrawRotaGraph at scale 2", [](int h, int t) { DrawRotaGraph(300, 200, 2.0, 0.0, h, t); }},
      {"DrawRotaGraph at scale 0.5", [](int h, int t) { DrawRotaGraph(30, 20, 0.5, 0.0, h, t); }},
      {"DrawRotaGraph at scale 15, clipped",
       [](int h, int t) { DrawRotaGraph(320, 160, 15.0, 0.0, h, t); }},
      {"DrawRotaGraph mirrored",
       [](int h, int t) { DrawRotaGraph(80, 400, 3.0, 0.0, h, t, TRUE); }},
      {"DrawExtendGraph four times as wide",
       [](int h, int t) { DrawExtendGraph(10, 300, 74, 316, h, t); }},
      {"DrawExtendGraph upside down",
       [](int h, int t) { DrawExtendGraph(500, 132, 532, 100, h, t); }},
  };
  for (const PlaceCase& place : places) {
    for (const ModeCase& mode : modeCases) {
      SCOPED_TRACE(std::string(place.name) + ", " + mode.name);
      const auto draw = [&] {
        SetDrawBlendMode(mode.mode, mode.param);
        SetDrawBright(mode.red, mode.green, mode.blue);
        place.draw(sprite, mode.transFlag);
      };
      const std::vector<uint32_t> sdl = FrameOf(true, draw);
      const std::vector<uint32_t> own = FrameOf(false, draw);
      int differing = 0;
      int first = -1;
      for (size_t i = 0; i < sdl.size(); ++i) {
        if (sdl[i] == own[i]) continue;
        if (first < 0) first = static_cast<int>(i);
        ++differing;
      }
      ASSERT_EQ(differing, 0) << "first at (" << first % 640 << ", " << first / 640 << "): SDL "
                              << std::hex << sdl[first] << ", own " << own[first];
    }
  }
}

// A row of two pixels, red and green, stretched over three: the middle pixel's
// centre lies on the seam, and the rule takes the pixel right of it. (SDL's
// fixed-point stepping fell just short and took the left one.)
TEST_F(SpriteBlitTest, APixelCentreOnASeamTakesTheLaterPixel) {
  ASSERT_TRUE(kit_test::WritePng("pair.png", 2, 2,
                                 [](int x, int) { return x == 0 ? 0xFFFF0000u : 0xFF00FF00u; }));
  const int pair = LoadGraph("pair.png");
  ASSERT_NE(pair, -1);
  ClearDrawScreen();
  ASSERT_EQ(DrawExtendGraph(10, 10, 13, 13, pair, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(10, 11), (Rgb{255, 0, 0}));
  EXPECT_EQ(BackBufferRgb(11, 11), (Rgb{0, 255, 0}));
  EXPECT_EQ(BackBufferRgb(12, 11), (Rgb{0, 255, 0}));
  EXPECT_EQ(BackBufferRgb(13, 11), (Rgb{0, 0, 0}));
}

// Turned drawings: the pixel whose centre lies at a given distance from the
// drawing's centre shows the image pixel found by turning that point back.
TEST_F(SpriteBlitTest, TurnedPixelsShowTheImagePixelUnderTheirCentre) {
  // Sixteen columns of distinct colours, one row of each: column c is (c * 16, 255 - c * 16, 0).
  ASSERT_TRUE(kit_test::WritePng("columns.png", 16, 16, [](int x, int) {
    return 0xFF000000u | (static_cast<uint32_t>(x * 16) << 16u) |
           (static_cast<uint32_t>(255 - x * 16) << 8u);
  }));
  const int columns = LoadGraph("columns.png");
  ASSERT_NE(columns, -1);
  struct TurnCase {
    const char* name;
    double angle;
    int dx, dy;  // the pixel, from the centre (200, 200)
    int column;  // the image column under its centre; -1 outside the image
  };
  // Scale 4: the image covers 64 x 64 pixels, 4 per image column.
  const TurnCase cases[] = {
      // A quarter turn clockwise puts column 0 at the top: the pixel 30.5
      // above the centre is image column (32 - 30.5) / 4 = 0.375 -> 0.
      {"a quarter turn, top", std::numbers::pi / 2, 0, -31, 0},
      {"a quarter turn, bottom", std::numbers::pi / 2, 0, 30, 15},
      {"a quarter turn, past the bottom", std::numbers::pi / 2, 0, 32, -1},
      // At 30 degrees the pixel centre (20.5, 0.5) from the centre turns back
      // to x = 20.5 cos 30 + 0.5 sin 30 = 18.00 from the middle: column (32 + 18.0) / 4 -> 12.
      {"30 degrees", std::numbers::pi / 6, 20, 0, 12},
      // Turned back by 45 degrees, (33.5, 0.5) lands at x 24.04, y -23.34: inside.
      {"an eighth turn, near the corner", std::numbers::pi / 4, 33, 0, 14},
      // (-45.5, 0.5) lands at x -31.82, y 32.53: below the image.
      {"an eighth turn, past the corner", std::numbers::pi / 4, -46, 0, -1},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearDrawScreen();
    ASSERT_EQ(DrawRotaGraph(200, 200, 4.0, c.angle, columns, TRUE), 0);
    const Rgb expected = c.column < 0 ? Rgb{0, 0, 0} : Rgb{c.column * 16, 255 - c.column * 16, 0};
    EXPECT_EQ(BackBufferRgb(200 + c.dx, 200 + c.dy), expected);
  }
}

TEST_F(SpriteBlitTest, DrawingIntoAScreenStillWorks) {
  // Off-screen images are drawn by SDL's renderer; the same picture lands there.
  const int screen = MakeScreen(64, 64, TRUE);
  ASSERT_NE(screen, -1);
  SetDrawScreen(screen);
  ASSERT_EQ(DrawRotaGraph(32, 32, 2.0, 0.0, sprite, FALSE), 0);
  SetDrawScreen(DX_SCREEN_BACK);
  ClearDrawScreen();
  ASSERT_EQ(DrawGraph(0, 0, screen, FALSE), 0);
  // Image pixel (15, 15) at scale 2 covers (46..47, 46..47) of the screen, at its own colour.
  EXPECT_EQ(BackBufferRgb(47, 47), (Rgb{255, 255 - 15 * 13, (15 * 15 * 7) % 256}));
}

}  // namespace
