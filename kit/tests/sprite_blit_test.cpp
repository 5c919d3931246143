// The kit's own blitter against SDL's renderer, which drew every image before:
// unturned drawings give the very same frame in every blend mode; scaled and
// turned ones follow one written rule, the image's pixel under the centre of
// each covered pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/tests/test_images.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

using kit_test::BackBufferRgb;
using kit_test::Rgb;

// Two frames compared pixel for pixel; a failure names how many pixels differ
// and the first of them in both frames.
::testing::AssertionResult SameFrame(const std::vector<uint32_t>& a, const char* aName,
                                     const std::vector<uint32_t>& b, const char* bName) {
  int differing = 0;
  int first = -1;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    if (first < 0) first = static_cast<int>(i);
    ++differing;
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels differ, the first at (" << first % 640 << ", " << first / 640
         << "): " << aName << " " << std::hex << a[first] << ", " << bName << " " << b[first];
}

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
    kit::detail::UseVectorBlending(true);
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
      ASSERT_TRUE(SameFrame(sdl, "SDL", own, "own"));
    }
  }
}

// Text, drawn glyph by glyph through the kit's own loop, gives SDL's frame in
// every blend mode, whole or clipped by an edge.
TEST_F(SpriteBlitTest, TextGivesSdlsFrame) {
  struct TextPlace {
    const char* name;
    int x, y;
  };
  const TextPlace places[] = {{"inside", 200, 100},
                              {"over the top-left corner", -13, -5},
                              {"over the right edge", 600, 470}};
  for (const TextPlace& place : places) {
    for (const ModeCase& mode : modeCases) {
      SCOPED_TRACE(std::string(place.name) + ", " + mode.name);
      const auto draw = [&] {
        SetDrawBlendMode(mode.mode, mode.param);
        SetDrawBright(mode.red, mode.green, mode.blue);
        DrawFormatString(place.x, place.y, GetColor(230, 140, 60), "Score 0123 #@%s", "Wq");
      };
      const std::vector<uint32_t> sdl = FrameOf(true, draw);
      const std::vector<uint32_t> own = FrameOf(false, draw);
      const std::vector<uint32_t> backdropOnly = FrameOf(false, [] {});
      ASSERT_NE(own, backdropOnly);
      ASSERT_TRUE(SameFrame(sdl, "SDL", own, "own"));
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

// The loops that blend four pixels at once and the plain ones give the same
// frame in every blend mode, for every kind of placing (the sprite is 16
// wide, and its clipped and scaled rows leave every remainder of four).
TEST_F(SpriteBlitTest, VectorAndPlainLoopsGiveTheSameFrame) {
  const PlaceCase places[] = {
      {"DrawGraph", [](int h, int t) { DrawGraph(101, 50, h, t); }},
      {"DrawGraph over the left edge", [](int h, int t) { DrawGraph(-3, 40, h, t); }},
      {"DrawGraph over the right edge", [](int h, int t) { DrawGraph(627, 40, h, t); }},
      {"DrawRotaGraph at scale 1.3", [](int h, int t) { DrawRotaGraph(300, 200, 1.3, 0.0, h, t); }},
      {"DrawRotaGraph mirrored at scale 2.5",
       [](int h, int t) { DrawRotaGraph(80, 400, 2.5, 0.0, h, t, TRUE); }},
      {"DrawExtendGraph upside down",
       [](int h, int t) { DrawExtendGraph(500, 139, 533, 100, h, t); }},
      {"turned", [](int h, int t) { DrawRotaGraph(200, 120, 3.0, 0.7, h, t); }},
      {"turned and mirrored", [](int h, int t) { DrawRotaGraph(400, 300, 1.7, -2.2, h, t, TRUE); }},
      {"turned over the corner", [](int h, int t) { DrawRotaGraph(636, 2, 4.0, 1.1, h, t); }},
  };
  for (const PlaceCase& place : places) {
    for (const ModeCase& mode : modeCases) {
      SCOPED_TRACE(std::string(place.name) + ", " + mode.name);
      const auto drawWith = [&](bool vector) {
        return FrameOf(false, [&] {
          kit::detail::UseVectorBlending(vector);
          SetDrawBlendMode(mode.mode, mode.param);
          SetDrawBright(mode.red, mode.green, mode.blue);
          place.draw(sprite, mode.transFlag);
        });
      };
      const std::vector<uint32_t> plain = drawWith(false);
      const std::vector<uint32_t> vector = drawWith(true);
      ASSERT_TRUE(SameFrame(plain, "plain", vector, "vector"));
    }
  }
}

// Every pixel of a turned, scaled drawing against the rule worked out here:
// the pixel's centre, turned back about the centre of the place and scaled to
// the image, falls on the image pixel it shows; outside the image, or on a
// clear border, the frame stays black. Pixels whose centre falls within a
// hair of a seam between image pixels are left out: the rule does not say
// which side a rounding error may take.
TEST_F(SpriteBlitTest, EveryTurnedPixelFollowsTheRule) {
  constexpr int Width = 14;
  constexpr int Height = 10;
  const auto colourAt = [](int x, int y) {
    return 0xFF000000u | (static_cast<uint32_t>(x * 18 + 3) << 16u) |
           (static_cast<uint32_t>(y * 25 + 3) << 8u) | 0x40u;
  };
  struct Picture {
    const char* name;
    int border;  // clear pixels round the picture
  };
  const Picture pictures[] = {{"opaque to its edges", 0}, {"framed", 2}};
  struct TurnCase {
    const char* name;
    int x, y;
    double scale, angle;
    bool mirrored;
  };
  const TurnCase cases[] = {
      {"a little turned", 100, 100, 3.0, 0.1, false},
      {"a third of a turn, shrunk", 300, 240, 0.8, 2.1, false},
      {"near a quarter turn, mirrored", 200, 300, 5.0, 1.5, true},
      {"backwards past a half turn", 500, 150, 2.3, -3.5, false},
      {"over the top-left corner", 6, 4, 6.0, 0.9, false},
      {"over the bottom-right corner", 635, 478, 7.0, -0.6, true},
      {"long and thin", 320, 240, 11.0, 0.03, false},
  };
  for (const Picture& picture : pictures) {
    const int border = picture.border;
    const auto shows = [&](int x, int y) {
      return x >= border && x < Width - border && y >= border && y < Height - border;
    };
    const std::string file = std::to_string(border) + ".png";
    ASSERT_TRUE(kit_test::WritePng(
        file, Width, Height, [&](int x, int y) { return shows(x, y) ? colourAt(x, y) : 0u; }));
    const int image = LoadGraph(file.c_str());
    ASSERT_NE(image, -1);
    for (const TurnCase& c : cases) {
      SCOPED_TRACE(std::string(picture.name) + ", " + c.name);
      ClearDrawScreen();
      ASSERT_EQ(DrawRotaGraph(c.x, c.y, c.scale, c.angle, image, TRUE, c.mirrored ? TRUE : FALSE),
                0);
      // The place DrawRotaGraph covers: its edges rounded to the nearest pixel.
      const int left = static_cast<int>(std::floor(c.x - Width * c.scale / 2 + 0.5));
      const int top = static_cast<int>(std::floor(c.y - Height * c.scale / 2 + 0.5));
      const int placeW = static_cast<int>(std::floor(c.x + Width * c.scale / 2 + 0.5)) - left;
      const int placeH = static_cast<int>(std::floor(c.y + Height * c.scale / 2 + 0.5)) - top;
      const double centreX = left + placeW / 2.0;
      const double centreY = top + placeH / 2.0;
      int shown = 0;
      int wrong = 0;
      std::string firstWrong;
      for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
          const double dx = x + 0.5 - centreX;
          const double dy = y + 0.5 - centreY;
          const double u =
              (std::cos(c.angle) * dx + std::sin(c.angle) * dy) * Width / placeW + Width / 2.0;
          const double v =
              (-std::sin(c.angle) * dx + std::cos(c.angle) * dy) * Height / placeH + Height / 2.0;
          constexpr double Hair = 1e-6;
          if (std::abs(u - std::round(u)) < Hair || std::abs(v - std::round(v)) < Hair) continue;
          uint32_t expected = 0;
          if (u > 0 && u < Width && v > 0 && v < Height) {
            int column = static_cast<int>(u);
            const int row = static_cast<int>(v);
            if (c.mirrored) column = Width - 1 - column;
            if (shows(column, row)) expected = colourAt(column, row) & 0xFFFFFFu;
          }
          if (expected != 0) ++shown;
          const uint32_t actual = kit::ReadBackBufferPixel(x, y) & 0xFFFFFFu;
          if (actual == expected) continue;
          if (wrong++ == 0) {
            firstWrong = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
          }
        }
      }
      EXPECT_GT(shown, 0);
      EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
    }
  }
}

// An image drawn in more tints and blends than the blitter keeps prepared
// copies of, in an order that comes back to some soon and to others late:
// each drawing shows its own tint, never a copy prepared for another. A small
// image keeps several copies, a large one only the latest.
TEST_F(SpriteBlitTest, EachDrawingShowsItsOwnTint) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{8, 8}, Size{200, 100}}) {
    const std::string file = "white" + std::to_string(size.width) + ".png";
    ASSERT_TRUE(kit_test::WriteSolidPng(file, size.width, size.height, 0xFFFFFFFFu));
    const int white = LoadGraph(file.c_str());
    ASSERT_NE(white, -1);
    for (int i = 0; i < 60; ++i) {
      // Thirteen tints: every third drawing goes back to one of the first four.
      const int tint = i % 3 == 0 ? i % 4 : (i * 7) % 13;
      SCOPED_TRACE(file + ", drawing " + std::to_string(i) + ", tint " + std::to_string(tint));
      const int level = 19 * tint + 10;
      ClearDrawScreen();
      SetDrawBlendMode(tint % 3 == 0 ? DX_BLENDMODE_ADD : DX_BLENDMODE_NOBLEND, 255);
      SetDrawBright(level, 255 - level, 7);
      ASSERT_EQ(DrawRotaGraph(100, 100, 2.0, 0.4, white, TRUE), 0);
      // White tinted by the brightness, added to black or drawn over it.
      EXPECT_EQ(BackBufferRgb(100, 100), (Rgb{level, 255 - level, 7}));
    }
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
