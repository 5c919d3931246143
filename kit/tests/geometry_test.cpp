// Where images land: plain, scaled and rotated about their centre, stretched, mirrored.
#include <gtest/gtest.h>

#include <numbers>

#include "kit/kit.h"
#include "kit/tests/test_images.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

using kit_test::BackBufferRgb;
using kit_test::Rgb;

constexpr Rgb Red{255, 0, 0};
constexpr Rgb Green{0, 255, 0};
constexpr Rgb Blue{0, 0, 255};
constexpr Rgb White{255, 255, 255};
constexpr Rgb Black{0, 0, 0};

// A 4 x 4 image in four 2 x 2 quadrants: red top-left, green top-right,
// blue bottom-left, white bottom-right.
uint32_t QuadrantPixel(int x, int y) {
  if (y < 2) return x < 2 ? 0xFFFF0000u : 0xFF00FF00u;
  return x < 2 ? 0xFF0000FFu : 0xFFFFFFFFu;
}

class GeometryTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    ASSERT_TRUE(kit_test::WritePng("quadrants.png", 4, 4, QuadrantPixel));
    quadrants = LoadGraph("quadrants.png");
    ASSERT_NE(quadrants, -1);
  }

  // The colours at the middle of the four quadrants of a square of side
  // 2 * half centred on (cx, cy): top-left, top-right, bottom-left, bottom-right.
  static std::array<Rgb, 4> QuadrantsAround(int cx, int cy, int half) {
    const int near = half / 2;
    return {BackBufferRgb(cx - near - 1, cy - near - 1), BackBufferRgb(cx + near, cy - near - 1),
            BackBufferRgb(cx - near - 1, cy + near), BackBufferRgb(cx + near, cy + near)};
  }

  testsupport::TempWorkingDirectory directory;
  int quadrants = -1;
};

TEST_F(GeometryTest, DrawGraphPutsTheTopLeftCornerAtThePoint) {
  ASSERT_EQ(DrawGraph(10, 20, quadrants, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(10, 20), Red);
  EXPECT_EQ(BackBufferRgb(13, 20), Green);
  EXPECT_EQ(BackBufferRgb(10, 23), Blue);
  EXPECT_EQ(BackBufferRgb(13, 23), White);
  EXPECT_EQ(BackBufferRgb(9, 20), Black);
  EXPECT_EQ(BackBufferRgb(14, 24), Black);
}

TEST_F(GeometryTest, ImagesPartlyOffScreenAreClipped) {
  ASSERT_EQ(DrawGraph(-2, -2, quadrants, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(0, 0), White);
  ASSERT_EQ(DrawGraph(638, 478, quadrants, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(639, 479), Red);
}

struct RotaCase {
  const char* name;
  double scale;
  double angle;
  int turnFlag;
  std::array<Rgb, 4> quadrants;  // top-left, top-right, bottom-left, bottom-right
};

const RotaCase rotaCases[] = {
    {"unturned", 1.0, 0.0, FALSE, {Red, Green, Blue, White}},
    {"scaled up", 4.0, 0.0, FALSE, {Red, Green, Blue, White}},
    {"a quarter turn clockwise", 4.0, std::numbers::pi / 2, FALSE, {Blue, Red, White, Green}},
    {"a half turn", 4.0, std::numbers::pi, FALSE, {White, Blue, Green, Red}},
    {"a quarter turn anticlockwise", 4.0, -std::numbers::pi / 2, FALSE, {Green, White, Red, Blue}},
    {"a full turn", 4.0, 2 * std::numbers::pi, FALSE, {Red, Green, Blue, White}},
    {"mirrored", 4.0, 0.0, TRUE, {Green, Red, White, Blue}},
};

TEST_F(GeometryTest, RotaGraphTurnsAndScalesAboutTheImageCentre) {
  for (const RotaCase& c : rotaCases) {
    SCOPED_TRACE(c.name);
    ClearDrawScreen();
    ASSERT_EQ(DrawRotaGraph(200, 100, c.scale, c.angle, quadrants, TRUE, c.turnFlag), 0);
    const int half = static_cast<int>(2 * c.scale);
    const auto seen = QuadrantsAround(200, 100, half);
    for (int q = 0; q < 4; ++q) EXPECT_EQ(seen[q], c.quadrants[q]) << "quadrant " << q;
    // The square covers exactly 200 - half .. 200 + half - 1 on each axis.
    EXPECT_NE(BackBufferRgb(200 - half, 100 - half), Black);
    EXPECT_NE(BackBufferRgb(200 + half - 1, 100 + half - 1), Black);
    EXPECT_EQ(BackBufferRgb(200 - half - 1, 100), Black);
    EXPECT_EQ(BackBufferRgb(200 + half, 100), Black);
    EXPECT_EQ(BackBufferRgb(200, 100 - half - 1), Black);
    EXPECT_EQ(BackBufferRgb(200, 100 + half), Black);
  }
}

TEST_F(GeometryTest, AnEighthTurnStandsTheSquareOnItsCorner) {
  ASSERT_EQ(DrawRotaGraph(300, 300, 10.0, std::numbers::pi / 4, quadrants, TRUE), 0);
  // The 40-pixel square turned by 45 degrees reaches about 28 pixels out along the axes.
  EXPECT_NE(BackBufferRgb(300, 300 - 26), Black);
  EXPECT_NE(BackBufferRgb(300 + 26, 300), Black);
  EXPECT_EQ(BackBufferRgb(300 - 19, 300 - 19), Black);  // where the unturned corner was
  EXPECT_EQ(BackBufferRgb(300, 300 - 26), Red);         // top-left quadrant turned to the top
}

TEST_F(GeometryTest, ExtendGraphStretchesToTheRectangle) {
  ASSERT_EQ(DrawExtendGraph(10, 10, 30, 50, quadrants, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(10, 10), Red);
  EXPECT_EQ(BackBufferRgb(19, 29), Red);
  EXPECT_EQ(BackBufferRgb(20, 29), Green);
  EXPECT_EQ(BackBufferRgb(19, 30), Blue);
  EXPECT_EQ(BackBufferRgb(29, 49), White);
  EXPECT_EQ(BackBufferRgb(30, 49), Black);
  EXPECT_EQ(BackBufferRgb(29, 50), Black);
}

TEST_F(GeometryTest, ExtendGraphWithSwappedCornersMirrors) {
  ASSERT_EQ(DrawExtendGraph(30, 10, 10, 30, quadrants, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(10, 10), Green);
  EXPECT_EQ(BackBufferRgb(29, 10), Red);
}

TEST_F(GeometryTest, SamplingIsNearestNeighbour) {
  // Scaled up, every pixel takes one of the image's own colours: no blends at the seams.
  ASSERT_EQ(DrawRotaGraph(320, 240, 15.0, 0.3, quadrants, TRUE), 0);
  for (int y = 200; y < 280; ++y) {
    for (int x = 280; x < 360; ++x) {
      const Rgb seen = BackBufferRgb(x, y);
      const bool own =
          seen == Red || seen == Green || seen == Blue || seen == White || seen == Black;
      ASSERT_TRUE(own) << "(" << x << ", " << y << ")";
    }
  }
}

}  // namespace
