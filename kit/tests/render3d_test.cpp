// The 3-D drawing read back from headless frames: the default camera, fog,
// clipping, perspective, billboards, placement and the model handles.
#include "kit/draw3d/render3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "kit/tests/test_images.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

using kit_test::BackBufferRgb;
using kit_test::Rgb;

// The eye stands this far in front of the plane z = 0, at z = -415.69, level with (320, 240). On
// that plane one unit is one pixel; at any other z, an offset from the centre is scaled by d / (d
// + z), where d is this distance. The expected pixels below follow from that.
constexpr double kEyeDistance = 415.69219381653056;  // 240 / tan 30 degrees
constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Green{0, 255, 0};

// An empty texture name leaves the tex clause out of the model text, so the material is a plain
// colour.
struct TestMaterial {
  float r, g, b;
  std::string texture;
};

// Corners in order top-left, top-right, bottom-right, bottom-left of the
// texture, which runs u across and v down.
struct TestQuad {
  // The order must match the fixed UV list that MqoText writes, 0 0, 1 0, 1 1, 0 1; corners in
  // another order would turn or mirror the texture.
  float corner[4][3];
  int material;
};

// A rectangle in the plane z facing the eye, top edge at y1.
TestQuad Rect(float x0, float y0, float x1, float y1, float z, int material = 0) {
  return TestQuad{{{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}}, material};
}

// A horizontal rectangle at height y, from the near edge z0 to the far edge z1;
// the top of its texture lies at the far edge.
TestQuad Floor(float x0, float x1, float y, float z0, float z1) {
  return TestQuad{{{x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}}, 0};
}

// Writes one object in which each quad owns four vertices, so quad i uses the indices 4i to 4i + 3
// and the second quad gets V(4 5 6 7). Nothing is shared between quads, which lets their corners
// and materials differ freely. A quad's material is an index into the list, since all the
// materials carry the same name.
std::string MqoText(const std::vector<TestMaterial>& materials,
                    const std::vector<TestQuad>& quads) {
  std::ostringstream out;
  out << "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial " << materials.size() << " {\n";
  for (const TestMaterial& m : materials) {
    out << "\t\"m\" col(" << m.r << " " << m.g << " " << m.b << " 1.000)";
    if (!m.texture.empty()) out << " tex(\"" << m.texture << "\")";
    out << "\n";
  }
  out << "}\nObject \"o\" {\n\tvertex " << quads.size() * 4 << " {\n";
  for (const TestQuad& q : quads) {
    for (const auto& c : q.corner) out << "\t\t" << c[0] << " " << c[1] << " " << c[2] << "\n";
  }
  out << "\t}\n\tface " << quads.size() << " {\n";
  for (size_t i = 0; i < quads.size(); ++i) {
    const size_t b = i * 4;
    out << "\t\t4 V(" << b << " " << b + 1 << " " << b + 2 << " " << b + 3 << ") M("
        << quads[i].material << ") UV(0 0 1 0 1 1 0 1)\n";
  }
  out << "\t}\n}\nEof\n";
  return out.str();
}

using testsupport::WriteFile;

class Render3dTest : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    SetFogEnable(FALSE);
    SetFogColor(0, 0, 0);
  }
  // Fog and blend mode are settings of the kit and not of a model, so they are put back for
  // whatever draws next.
  void TearDown() override {
    SetFogEnable(FALSE);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  }

  int Load(const std::vector<TestMaterial>& materials, const std::vector<TestQuad>& quads) {
    // The counter gives each model of a test its own file, model1.mqo, model2.mqo and so on, so a
    // second load never overwrites or finds the first one's text.
    const std::string name = "model" + std::to_string(++models) + ".mqo";
    WriteFile(name, MqoText(materials, quads));
    return MV1LoadModel(name.c_str());
  }

  // As a member it is set up before SetUp runs and removed after TearDown, so relative file names
  // work throughout a test.
  testsupport::TempWorkingDirectory directory;
  int models = 0;
};

// ---- The default camera ----------------------------------------------------

TEST_F(Render3dTest, PointOnThePlaneZZeroLandsOnPixelXFlippedY) {
  // A unit square whose top-left corner is the model's origin.
  const int square = Load({{1, 1, 1, ""}}, {Rect(0, -1, 1, 0, 0)});
  ASSERT_NE(square, -1);
  const int points[][2] = {{320, 240}, {100, 400}, {5, 5}, {634, 470}, {1, 478}, {600, 1}};
  for (const auto& point : points) {
    const int x = point[0], y = point[1];
    ClearDrawScreen();
    MV1SetPosition(square, VGet(static_cast<float>(x), static_cast<float>(y), 0));
    ASSERT_EQ(MV1DrawModel(square), 0);
    // World y points up and rows count down. The square spans world y - 1 to y, which is exactly
    // the row 480 - y: the point (100, 400) lights column 100 of row 80. The four black neighbours
    // show that the square covers one pixel and is not shifted by part of one.
    const int row = 480 - y;
    EXPECT_EQ(BackBufferRgb(x, row), White) << x << ", " << y;
    EXPECT_EQ(BackBufferRgb(x - 1, row), Black) << x << ", " << y;
    EXPECT_EQ(BackBufferRgb(x + 1, row), Black) << x << ", " << y;
    EXPECT_EQ(BackBufferRgb(x, row - 1), Black) << x << ", " << y;
    EXPECT_EQ(BackBufferRgb(x, row + 1), Black) << x << ", " << y;
  }
}

TEST_F(Render3dTest, FartherMeansSmallerTowardTheCentre) {
  const int square = Load({{1, 1, 1, ""}}, {Rect(0, 0, 100, 100, 0)});
  // At z = eye distance everything is half as far from the centre.
  MV1SetPosition(square, VGet(320, 240, static_cast<float>(kEyeDistance)));
  // The depth is now 2d, so the 100 unit square shrinks to 50 pixels: columns 320 to 370 and rows
  // 190 to 240. The white samples lie just inside two opposite corners, the black ones just beyond
  // the right and top edges.
  MV1DrawModel(square);
  EXPECT_EQ(BackBufferRgb(321, 238), White);
  EXPECT_EQ(BackBufferRgb(368, 192), White);
  EXPECT_EQ(BackBufferRgb(372, 240), Black);
  EXPECT_EQ(BackBufferRgb(320, 187), Black);
}

// ---- Fog ---------------------------------------------------------------------

struct FogCase {
  const char* name;
  float x;  // where the square stands; its distance along the view is always the eye distance
  double start;
  double end;
  Rgb fogColour;
  Rgb expected;
};

class FogTest : public Render3dTest, public ::testing::WithParamInterface<FogCase> {};

TEST_P(FogTest, FadesByDistanceAlongTheView) {
  const FogCase& c = GetParam();
  // The square faces the eye on the plane z = 0, so its whole surface has one depth and one fog
  // strength, and a single sample is enough.
  const int square = Load({{1, 1, 1, ""}}, {Rect(-20, -20, 20, 20, 0)});
  MV1SetPosition(square, VGet(c.x, 240, 0));
  SetFogEnable(TRUE);
  SetFogColor(c.fogColour.r, c.fogColour.g, c.fogColour.b);
  SetFogStartEnd(static_cast<float>(c.start), static_cast<float>(c.end));
  MV1DrawModel(square);
  EXPECT_TRUE(kit_test::Near(BackBufferRgb(static_cast<int>(c.x), 240), c.expected, 2))
      << ::testing::PrintToString(BackBufferRgb(static_cast<int>(c.x), 240));
}

// The share of the model's own colour is (end - depth) / (end - start), held between 0 and 1. In
// "quarter" that is 150 / 200 = 0.75, and 255 * 0.75 gives 191. In "off_centre_by_depth" the
// straight-line distance of about 501 would leave only 0.07 of the white, about 18, so 128 proves
// that depth is used. Toward blue, half of white and half of blue give 128, 128, 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, FogTest,
    ::testing::Values(
        FogCase{"before_start", 320, kEyeDistance + 1, kEyeDistance + 500, Black, White},
        FogCase{"at_start", 320, kEyeDistance, kEyeDistance + 500, Black, White},
        FogCase{"halfway", 320, kEyeDistance - 100, kEyeDistance + 100, Black, {128, 128, 128}},
        FogCase{"quarter", 320, kEyeDistance - 50, kEyeDistance + 150, Black, {191, 191, 191}},
        FogCase{"at_end", 320, 0, kEyeDistance, Black, Black},
        FogCase{"past_end", 320, 0, 100, Black, Black},
        // Off-centre the straight-line distance is about 500, but fog goes by depth.
        FogCase{"off_centre_by_depth",
                600,
                kEyeDistance - 100,
                kEyeDistance + 100,
                Black,
                {128, 128, 128}},
        FogCase{"toward_a_colour",
                320,
                kEyeDistance - 100,
                kEyeDistance + 100,
                {0, 0, 255},
                {128, 128, 255}}),
    [](const ::testing::TestParamInfo<FogCase>& info) { return std::string(info.param.name); });

TEST_F(Render3dTest, FogOffLeavesColoursAlone) {
  const int square = Load({{1, 1, 1, ""}}, {Rect(-20, -20, 20, 20, 0)});
  MV1SetPosition(square, VGet(320, 240, 0));
  // With these distances the fog would swallow the square completely, so a white pixel can only
  // mean that the flag was obeyed.
  SetFogStartEnd(0, 10);
  SetFogEnable(FALSE);
  MV1DrawModel(square);
  EXPECT_EQ(BackBufferRgb(320, 240), White);
}

// ---- Clipping and perspective ------------------------------------------------

// A floor 140 units below the eye from behind the eye to z = 3000: its far edge
// is at screen row 240 + 140 * d / (3000 + d) = 257.
void ExpectFloorSeenFromAbove() {
  // Rows 250 to 261 are left unchecked as a margin around the edge at 257. At the far edge the
  // floor still reaches about 647 pixels to either side of the centre, so below the margin it must
  // fill the full width. A failed ASSERT here leaves only this helper, not the test that called
  // it.
  for (int y = 0; y < 250; y += 1) {
    for (int x = 0; x < 640; x += 7) {
      ASSERT_EQ(BackBufferRgb(x, y), Black) << "above the horizon at " << x << ", " << y;
    }
  }
  for (int y = 262; y < 480; y += 9) {
    for (int x = 0; x < 640; x += 9) {
      ASSERT_NE(BackBufferRgb(x, y), Black) << "floor missing at " << x << ", " << y;
    }
  }
}

TEST_F(Render3dTest, FloorReachingBehindTheEyeIsClippedCleanly) {
  // The eye is at z = -415.69, so the part from there back to -2000 has negative depth. Projected
  // without clipping, those points would flip to above the horizon, which is why the rows there
  // must stay black. The plain, textured and outlined forms are each tried.
  const int plain = Load({{1, 1, 1, ""}}, {Floor(-5000, 5640, 100, -2000, 3000)});
  ASSERT_EQ(MV1DrawModel(plain), 0);
  ExpectFloorSeenFromAbove();

  ClearDrawScreen();
  ASSERT_TRUE(kit_test::WriteSolidPng("white.png", 8, 8, 0xFFFFFFFFu));
  const int textured = Load({{1, 1, 1, "white.png"}}, {Floor(-5000, 5640, 100, -2000, 3000)});
  ASSERT_EQ(MV1DrawModel(textured), 0);
  ExpectFloorSeenFromAbove();

  ClearDrawScreen();
  MV1SetWireFrameDrawFlag(plain, TRUE);
  ASSERT_EQ(MV1DrawModel(plain), 0);
  // Only the rows above the horizon are checked, because the inside of an outlined floor is
  // rightly empty.
  for (int y = 0; y < 250; ++y) {
    for (int x = 0; x < 640; x += 3) ASSERT_EQ(BackBufferRgb(x, y), Black) << x << ", " << y;
  }
}

TEST_F(Render3dTest, NothingBehindTheEyeIsDrawn) {
  const int square = Load({{1, 1, 1, ""}}, {Rect(-300, -300, 300, 300, 0)});
  // This puts the square about 84 units behind the eye. Dividing by that negative depth would
  // mirror it and blow it up to some 1480 pixels either side of the centre, covering the whole
  // frame, so a coarse grid of samples catches it.
  MV1SetPosition(square, VGet(320, 240, -500));
  ASSERT_EQ(MV1DrawModel(square), 0);
  MV1SetWireFrameDrawFlag(square, TRUE);
  ASSERT_EQ(MV1DrawModel(square), 0);
  for (int y = 0; y < 480; y += 5) {
    for (int x = 0; x < 640; x += 5) ASSERT_EQ(BackBufferRgb(x, y), Black) << x << ", " << y;
  }
}

TEST_F(Render3dTest, SlantedTextureFollowsThePerspective) {
  // Red above green; on the floor from z = 0 (v = 1) to z = 2000 (v = 0) the
  // boundary lies at z = 1000, screen row 240 + 140 d / (1000 + d) = 281.1.
  // Mapped linearly on screen it would sit halfway between rows 264 and 380.
  std::filesystem::create_directories("models");
  ASSERT_TRUE(kit_test::WritePng("models/stripes.png", 4, 64,
                                 [](int, int y) { return y < 32 ? 0xFFFF0000u : 0xFF00FF00u; }));
  // The texture is named without its folder, so it is found only if the loader looks beside the
  // model and not in the working directory. The load below also has to accept a backslash in the
  // path.
  WriteFile("models/floor.mqo",
            MqoText({{1, 1, 1, "stripes.png"}}, {Floor(220, 420, 100, 0, 2000)}));
  const int floor = MV1LoadModel("models\\floor.mqo");
  ASSERT_NE(floor, -1);
  ASSERT_EQ(MV1DrawModel(floor), 0);
  // Rows 278 and 285 close in on the boundary at 281.1. A linear mapping would put it at row 322
  // and leave row 285 red, so the green there is what tells the two apart.
  EXPECT_EQ(BackBufferRgb(320, 270), Red);
  EXPECT_EQ(BackBufferRgb(320, 278), Red);
  EXPECT_EQ(BackBufferRgb(320, 285), Green);
  EXPECT_EQ(BackBufferRgb(320, 330), Green);
}

TEST_F(Render3dTest, TextureIsTintedByTheMaterialColour) {
  ASSERT_TRUE(kit_test::WriteSolidPng("white.png", 4, 4, 0xFFFFFFFFu));
  const int tinted = Load({{1, 0.5f, 0.25f, "white.png"}}, {Rect(300, 220, 340, 260, 0)});
  MV1DrawModel(tinted);
  // White times the material gives 255 * 0.5 = 127.5 and 255 * 0.25 = 63.75; the tolerance of 1
  // allows for either way of rounding.
  EXPECT_TRUE(kit_test::Near(BackBufferRgb(320, 240), Rgb{255, 128, 64}, 1))
      << ::testing::PrintToString(BackBufferRgb(320, 240));
}

// ---- Drawing settings ---------------------------------------------------------

TEST_F(Render3dTest, WireFrameDrawsTheOutlineInTheMaterialColour) {
  const int square = Load({{1, 0, 0, ""}}, {Rect(270, 190, 370, 290, 0)});
  MV1DrawModel(square);
  EXPECT_EQ(BackBufferRgb(320, 240), Red);

  ClearDrawScreen();
  ASSERT_EQ(MV1SetWireFrameDrawFlag(square, TRUE), 0);
  MV1DrawModel(square);
  EXPECT_EQ(BackBufferRgb(320, 240), Black);
  EXPECT_EQ(BackBufferRgb(270, 240), Red);
  EXPECT_EQ(BackBufferRgb(370, 240), Red);
  EXPECT_EQ(BackBufferRgb(320, 190), Red);
  EXPECT_EQ(BackBufferRgb(320, 290), Red);
  // Quads are outlined, not split along a diagonal.
  EXPECT_EQ(BackBufferRgb(320, 240), Black);
  // The two diagonals cross at (320, 240), and this point lies on the one from bottom left to top
  // right, where column + row = 560. A quad outlined as two triangles split that way would colour
  // both.
  EXPECT_EQ(BackBufferRgb(300, 260), Black);
}

TEST_F(Render3dTest, DepthOrderUnlessTheDepthTestIsOff) {
  // The near red square comes first in the file, the far green one second.
  const int pair = Load({{1, 0, 0, ""}, {0, 1, 0, ""}},
                        {Rect(300, 220, 340, 260, -100, 0), Rect(280, 200, 360, 280, 100, 1)});
  MV1DrawModel(pair);
  EXPECT_EQ(BackBufferRgb(320, 240), Red);
  ClearDrawScreen();
  // Without the depth test the last face drawn wins. Both squares cover the centre, so the green
  // one, second in the file, now hides the nearer red one.
  MV1SetUseZBuffer(pair, FALSE);
  MV1DrawModel(pair);
  EXPECT_EQ(BackBufferRgb(320, 240), Green);
}

TEST_F(Render3dTest, DrawsUnderTheBlendMode) {
  const int square = Load({{1, 1, 1, ""}}, {Rect(300, 220, 340, 260, 0)});
  DrawBox(0, 0, 640, 480, GetColor(0, 0, 200), TRUE);
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
  MV1DrawModel(square);
  // White at 128 / 255 over the blue background gives about 128 in red and green, and 200 * 127 /
  // 255 + 128, about 227, in blue.
  EXPECT_TRUE(kit_test::Near(BackBufferRgb(320, 240), Rgb{128, 128, 227}, 2))
      << ::testing::PrintToString(BackBufferRgb(320, 240));
  SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
  // Moved 100 to the right, onto background the first square has not touched. Adding white to a
  // blue of 200 must stop at 255 and not wrap round.
  MV1SetPosition(square, VGet(100, 0, 0));
  MV1DrawModel(square);
  EXPECT_EQ(BackBufferRgb(420, 240), (Rgb{255, 255, 255}));
}

// ---- Placement ------------------------------------------------------------------

struct PlaceCase {
  VECTOR scale;
  VECTOR rotation;
  VECTOR point;
  VECTOR expected;
};

TEST(ModelPlacement, ScalesThenTurnsAboutXThenYThenZThenMoves) {
  const float quarter = static_cast<float>(std::numbers::pi / 2);
  const PlaceCase cases[] = {
      // About x the top tips away from the eye; about y, +z turns toward +x;
      // about z, +x turns toward +y.
      {{1, 1, 1}, {quarter, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{1, 1, 1}, {0, quarter, 0}, {0, 0, 1}, {1, 0, 0}},
      {{1, 1, 1}, {0, 0, quarter}, {1, 0, 0}, {0, 1, 0}},
      // x first, then y: (0,1,0) -> (0,0,1) -> (1,0,0). The other order gives (0,0,1).
      {{1, 1, 1}, {quarter, quarter, 0}, {0, 1, 0}, {1, 0, 0}},
      // y first, then z: (0,0,1) -> (1,0,0) -> (0,1,0).
      {{1, 1, 1}, {0, quarter, quarter}, {0, 0, 1}, {0, 1, 0}},
      // Scale before turning: (1,0,0) -> (2,0,0) -> (0,2,0).
      {{2, 1, 1}, {0, 0, quarter}, {1, 0, 0}, {0, 2, 0}},
  };
  for (const PlaceCase& c : cases) {
    kit::detail::ModelPlacement placement;
    placement.scale = c.scale;
    placement.rotation = c.rotation;
    // Moving must come last. For the turn about z, (1, 0, 0) becomes (0, 1, 0) and then (10, 21,
    // 30); moved first, it would be (11, 20, 30) and turn into (-20, 11, 30). Three different
    // offsets also show up any swapped axes.
    placement.position = VGet(10, 20, 30);
    const auto placed = kit::detail::PlaceModelPoint(
        placement, kit::detail::ModelPoint{c.point.x, c.point.y, c.point.z});
    // The quarter turn is a float, so its cosine is tiny but not zero, and the results cannot be
    // compared exactly.
    EXPECT_NEAR(placed.x, c.expected.x + 10, 1e-5);
    EXPECT_NEAR(placed.y, c.expected.y + 20, 1e-5);
    EXPECT_NEAR(placed.z, c.expected.z + 30, 1e-5);
  }
}

TEST_F(Render3dTest, TurningByMinusHeadingPointsTheNoseAlongTheScreenHeading) {
  // A marker on the model's +x axis, 10 units out.
  const int needle = Load({{1, 1, 1, ""}}, {Rect(8, -2, 12, 2, 0)});
  for (const double heading : {0.0, std::numbers::pi / 2, std::numbers::pi, -std::numbers::pi / 2,
                               std::numbers::pi / 4, 2.5, -2.0}) {
    ClearDrawScreen();
    // The ship's placement: screen (x, y) is world (x, 480 - y).
    MV1SetPosition(needle, VGet(320, 480 - 240, 0));
    // Headings grow clockwise on the screen, where y points down, while a turn about z is
    // anticlockwise with y up, hence the minus. For a heading of pi / 2 the marker must appear at
    // (320, 250), below the centre. The turn of 0.7 about x comes first and leaves the x axis
    // where it is, so it only makes the marker look thinner.
    MV1SetRotationXYZ(needle, VGet(0.7f, 0, static_cast<float>(-heading)));
    MV1DrawModel(needle);
    const double x = 320 + 10 * std::cos(heading);
    const double y = 240 + 10 * std::sin(heading);
    EXPECT_EQ(BackBufferRgb(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))),
              White)
        << "heading " << heading;
    const double mirroredY = 240 - 10 * std::sin(heading);
    // With the sign wrong, the marker would appear at the mirrored point. When the sine is small
    // the two points nearly coincide, so the check is made only where they are more than 10 pixels
    // apart, well beyond the marker's thickness.
    if (std::fabs(std::sin(heading)) > 0.5) {
      EXPECT_EQ(
          BackBufferRgb(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(mirroredY))),
          Black)
          << "heading " << heading;
    }
    // The marker starts 8 units out, so the point it turns about stays empty.
    EXPECT_EQ(BackBufferRgb(320, 240), Black);
  }
}

// ---- Billboards -------------------------------------------------------------------

class BillboardTest : public Render3dTest {
 protected:
  // The picture is twice as wide as it is high and differs left from right, so the tests can see
  // both its proportions and a mirrored drawing.
  void SetUp() override {
    Render3dTest::SetUp();
    // 8 x 4: left half red, right half green.
    ASSERT_TRUE(kit_test::WritePng("card.png", 8, 4,
                                   [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF00FF00u; }));
    card = LoadGraph("card.png");
    ASSERT_NE(card, -1);
  }
  int card = -1;
};

TEST_F(BillboardTest, SizeIsTheWidthAndTheCentreSitsAtThePosition) {
  ASSERT_EQ(DrawBillboard3D(VGet(320, 240, 0), 0.5f, 0.5f, 100, 0, card, TRUE), 0);
  // 100 wide, 50 high by the image's proportions: x 270..370, y 215..265.
  EXPECT_EQ(BackBufferRgb(271, 240), Red);
  EXPECT_EQ(BackBufferRgb(368, 240), Green);
  EXPECT_EQ(BackBufferRgb(268, 240), Black);
  EXPECT_EQ(BackBufferRgb(371, 240), Black);
  EXPECT_EQ(BackBufferRgb(300, 216), Red);
  EXPECT_EQ(BackBufferRgb(300, 264), Red);
  EXPECT_EQ(BackBufferRgb(300, 213), Black);
  EXPECT_EQ(BackBufferRgb(300, 266), Black);
}

TEST_F(BillboardTest, AnchorDepthAndMirror) {
  // The image's top-left corner at the position.
  DrawBillboard3D(VGet(320, 240, 0), 0, 0, 100, 0, card, TRUE);
  // With the anchor at 0, 0 the card covers columns 320 to 420 and rows 240 to 290. The coloured
  // samples lie inside opposite corners, the black ones just left of and just above the anchor.
  EXPECT_EQ(BackBufferRgb(321, 241), Red);
  EXPECT_EQ(BackBufferRgb(418, 288), Green);
  EXPECT_EQ(BackBufferRgb(318, 242), Black);
  EXPECT_EQ(BackBufferRgb(322, 238), Black);

  // Twice as far: half the size on screen.
  ClearDrawScreen();
  DrawBillboard3D(VGet(320, 240, static_cast<float>(kEyeDistance)), 0.5f, 0.5f, 100, 0, card, TRUE);
  // 50 pixels wide around column 320, so the card runs from 295 to 345, and each edge has a sample
  // on either side.
  EXPECT_EQ(BackBufferRgb(296, 240), Red);
  EXPECT_EQ(BackBufferRgb(293, 240), Black);
  EXPECT_EQ(BackBufferRgb(344, 240), Green);
  EXPECT_EQ(BackBufferRgb(347, 240), Black);

  ClearDrawScreen();
  DrawBillboard3D(VGet(320, 240, 0), 0.5f, 0.5f, 100, 0, card, TRUE, TRUE);
  // The last argument swaps left and right without moving the card: the same two columns as in the
  // unmirrored case now show the opposite colours.
  EXPECT_EQ(BackBufferRgb(271, 240), Green);
  EXPECT_EQ(BackBufferRgb(368, 240), Red);
}

TEST_F(BillboardTest, FogsAndClipsLikeModels) {
  SetFogEnable(TRUE);
  SetFogStartEnd(0, static_cast<float>(2 * kEyeDistance));
  DrawBillboard3D(VGet(320, 240, 0), 0.5f, 0.5f, 100, 0, card, TRUE);
  // The card is at depth d and the fog runs from 0 to 2d, so half of the red is left: 255 / 2,
  // rounded to 128.
  EXPECT_TRUE(kit_test::Near(BackBufferRgb(280, 240), Rgb{128, 0, 0}, 2))
      << ::testing::PrintToString(BackBufferRgb(280, 240));

  // A huge card straddling the eye plane: only what is in front shows.
  SetFogEnable(FALSE);
  ClearDrawScreen();
  EXPECT_EQ(DrawBillboard3D(VGet(320, 240, static_cast<float>(-kEyeDistance)), 0.5f, 0.5f, 5000, 0,
                            card, TRUE),
            0);
  // The card faces the eye and stands in the eye's own plane, so its depth is about 0 all over and
  // projecting it would divide by almost nothing. The call still reports success, and not one
  // sample may be lit, however large the card is.
  for (int y = 0; y < 480; y += 8) {
    for (int x = 0; x < 640; x += 8) ASSERT_EQ(BackBufferRgb(x, y), Black);
  }
}

// ---- Handles ------------------------------------------------------------------------

TEST_F(Render3dTest, DuplicateSharesTheMeshButNotThePlacement) {
  const int original = Load({{1, 1, 1, ""}}, {Rect(-5, -5, 5, 5, 0)});
  ASSERT_NE(original, -1);
  const int copy = MV1DuplicateModel(original);
  ASSERT_NE(copy, -1);
  ASSERT_NE(copy, original);
  // World y of 380 and 300 become rows 100 and 180. The original fills columns 95 to 105; the
  // copy, scaled by 2, is outlined from 490 to 510. Scale and outline flag are set on the copy
  // alone, so a filled, unscaled original shows that neither reaches it.
  MV1SetPosition(original, VGet(100, 380, 0));
  MV1SetPosition(copy, VGet(500, 300, 0));
  MV1SetScale(copy, VGet(2, 2, 2));
  MV1SetWireFrameDrawFlag(copy, TRUE);
  MV1DrawModel(original);
  MV1DrawModel(copy);
  EXPECT_EQ(BackBufferRgb(100, 100), White);  // filled, 10 wide
  EXPECT_EQ(BackBufferRgb(107, 100), Black);
  EXPECT_EQ(BackBufferRgb(500, 180), Black);  // outlined, 20 wide
  EXPECT_EQ(BackBufferRgb(510, 180), White);

  // The copy keeps the mesh alive after the original is gone.
  ASSERT_EQ(MV1DeleteModel(original), 0);
  ClearDrawScreen();
  EXPECT_EQ(MV1DrawModel(original), -1);
  EXPECT_EQ(MV1DrawModel(copy), 0);
  // The copy has also kept its own position, scale and outline, since the same edge pixel lights
  // up again after the frame was cleared.
  EXPECT_EQ(BackBufferRgb(510, 180), White);
  EXPECT_EQ(MV1DuplicateModel(original), -1);
}

TEST_F(Render3dTest, EveryCallWithAnInvalidHandleReturnsMinusOne) {
  const int deleted = Load({{1, 1, 1, ""}}, {Rect(0, 0, 1, 1, 0)});
  ASSERT_NE(deleted, -1);
  ASSERT_EQ(MV1DeleteModel(deleted), 0);
  // Besides numbers that were never given out, this takes a handle that was valid until its model
  // was deleted, which must not go on working. The billboard call wants an image handle, and this
  // test loads no image, so it has to fail for all four.
  for (const int handle : {-1, 0, 987654, deleted}) {
    EXPECT_EQ(MV1DuplicateModel(handle), -1);
    EXPECT_EQ(MV1DeleteModel(handle), -1);
    EXPECT_EQ(MV1SetWireFrameDrawFlag(handle, TRUE), -1);
    EXPECT_EQ(MV1SetUseZBuffer(handle, FALSE), -1);
    EXPECT_EQ(MV1SetScale(handle, VGet(1, 1, 1)), -1);
    EXPECT_EQ(MV1SetPosition(handle, VGet(1, 1, 1)), -1);
    EXPECT_EQ(MV1SetRotationXYZ(handle, VGet(1, 1, 1)), -1);
    EXPECT_EQ(MV1DrawModel(handle), -1);
    EXPECT_EQ(DrawBillboard3D(VGet(320, 240, 0), 0.5f, 0.5f, 10, 0, handle, TRUE), -1);
  }
  for (int y = 0; y < 480; y += 16) EXPECT_EQ(BackBufferRgb(320, y), Black);
}

TEST_F(Render3dTest, LoadingRefusesMissingAndDamagedFiles) {
  WriteFile("garbage.mqo", "\x01\x02 not a model {{{{ }");
  // 120 characters end right after the second of the four vertices announced, so the reader meets
  // the end of the file in the middle of a block.
  WriteFile("cut.mqo", MqoText({{1, 1, 1, ""}}, {Rect(0, 0, 1, 1, 0)}).substr(0, 120));
  WriteFile("empty.x", "");
  // The vertex count of 4000000000 does not fit in a signed 32-bit int and is followed by a single
  // vertex, so it must not be taken at its word when the file is read.
  WriteFile("garbage.x", "xof 0303txt 0032\nMesh { 4000000000; 1;2;3;,");
  for (const char* path : {"missing.mqo", "garbage.mqo", "cut.mqo", "empty.x", "garbage.x", "model",
                           "", "model\\missing.x"}) {
    EXPECT_EQ(MV1LoadModel(path), -1) << path;
  }
  EXPECT_EQ(MV1LoadModel(nullptr), -1);
}

TEST_F(Render3dTest, XModelsLoadThroughBackslashPathsWithTheirTextures) {
  std::filesystem::create_directories("model");
  ASSERT_TRUE(kit_test::WritePng("model/skin.png", 4, 4, [](int, int) { return 0xFF0000FFu; }));
  WriteFile("model/ship.x",
            "xof 0303txt 0032\n"
            "Mesh Square {\n"
            "  4;\n  -20.0;-20.0;0.0;,\n  20.0;-20.0;0.0;,\n  20.0;20.0;0.0;,\n  -20.0;20.0;0.0;;\n"
            "  1;\n  4;0,1,2,3;;\n"
            "  MeshMaterialList {\n    1;\n    1;\n    0;;\n"
            "    Material {\n      1.0;1.0;1.0;1.0;;\n      0.0;\n      0.0;0.0;0.0;;\n"
            "      0.0;0.0;0.0;;\n      TextureFilename { \"skin.png\"; }\n    }\n  }\n"
            "  MeshTextureCoords {\n    4;\n    0.0;1.0;,\n    1.0;1.0;,\n    1.0;0.0;,\n"
            "    0.0;0.0;;\n  }\n"
            "}\n");
  const int ship = MV1LoadModel("model\\ship.x");
  ASSERT_NE(ship, -1);
  MV1SetPosition(ship, VGet(320, 240, 0));
  ASSERT_EQ(MV1DrawModel(ship), 0);
  // The material is white and the texture solid blue, so blue proves that the texture was found
  // beside the model; without it the square would be white. It spans columns 300 to 340, which
  // puts the last sample outside.
  EXPECT_EQ(BackBufferRgb(320, 240), (Rgb{0, 0, 255}));
  EXPECT_EQ(BackBufferRgb(305, 255), (Rgb{0, 0, 255}));
  EXPECT_EQ(BackBufferRgb(345, 240), Black);
}

}  // namespace

namespace {

// ---- Tessellation ------------------------------------------------------------------

using kit::detail::ViewPoint;

// The points of the pieces that lie on the segment from p to q, as pairs.
std::vector<std::pair<double, double>> PointsOnSegment(const std::vector<ViewPoint>& pieces,
                                                       const ViewPoint& p, const ViewPoint& q) {
  // The cross product only tells whether a point is on the line through p and q, not between them.
  // That is enough here, as the pieces stay within triangles that have this segment as an edge.
  // Comparing y exactly works because the floor is flat.
  std::vector<std::pair<double, double>> points;
  for (const ViewPoint& point : pieces) {
    // On the segment when the cross product vanishes in the x-z plane.
    const double cross = (q.x - p.x) * (point.z - p.z) - (q.z - p.z) * (point.x - p.x);
    if (std::fabs(cross) < 1e-6 && point.y == p.y) points.emplace_back(point.x, point.z);
  }
  // Neighbouring pieces repeat their common corners, and unique drops only adjacent repeats, so
  // the points are sorted first. The comparison is exact: two sides that split the edge at even
  // slightly different places give different lists.
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

TEST(Tessellation, NeighboursSplitTheirSharedEdgeAlike) {
  // Two triangles of a floor seen at a slant share the edge a-c; each is
  // split on its own, and the pieces must meet without cracks.
  const auto camera = kit::detail::DefaultCamera();
  const ViewPoint a{-300, -140, 60, 0, 1};
  const ViewPoint b{300, -140, 60, 1, 1};
  const ViewPoint c{300, -140, 3000, 1, 0};
  const ViewPoint d{-300, -140, 3000, 0, 0};
  std::vector<ViewPoint> first, second;
  // The first triangle runs along the shared edge from c to a and the second from a to c, so a
  // split that depended on the direction of an edge would show here as a mismatch.
  kit::detail::TessellateForScreen(camera, a, b, c, first);
  kit::detail::TessellateForScreen(camera, a, c, d, second);
  // The output is a flat list with three points to a triangle, so more than 24 points means more
  // than 8 pieces.
  ASSERT_GT(first.size(), 3u * 8) << "a slanted floor this close must be split";
  const auto fromFirst = PointsOnSegment(first, a, c);
  const auto fromSecond = PointsOnSegment(second, a, c);
  // More than the two end points, or the comparison that follows would pass without the edge
  // having been split at all.
  EXPECT_GT(fromFirst.size(), 2u);
  EXPECT_EQ(fromFirst, fromSecond);

  // Each piece is small enough on screen, or shallow enough in depth, that
  // mapping it linearly strays less than a pixel.
  for (size_t i = 0; i < first.size(); i += 3) {
    for (int k = 0; k < 3; ++k) {
      const ViewPoint& p = first[i + k];
      const ViewPoint& q = first[i + (k + 1) % 3];
      double px, py, qx, qy;
      kit::detail::ProjectToScreen(camera, p, px, py);
      kit::detail::ProjectToScreen(camera, q, qx, qy);
      const double length = std::hypot(qx - px, qy - py);
      // At the middle of an edge on screen, linear mapping takes the texture's halfway point,
      // while the true share is p.z / (p.z + q.z). The difference, times the length in pixels, is
      // the error: 40 pixels between depths 100 and 110 give 40 * 10 / 420, about 0.95, which just
      // passes.
      const double error = length * std::fabs(q.z - p.z) / (2 * (p.z + q.z));
      EXPECT_LT(error, 1.0) << "piece " << i / 3;
    }
  }
}

}  // namespace
