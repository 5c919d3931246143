// Image handles: loading, cutting sheets, off-screen screens, sizes and bad input.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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

constexpr Rgb Black{0, 0, 0};

class ImagesTest : public testsupport::HeadlessKitTest {
 protected:
  // The tests write and load files by relative names such as "sheet.png". As a fixture member,
  // this is constructed before a test body runs and destroyed after it.
  testsupport::TempWorkingDirectory directory;
};

// A sheet of 3 x 2 cells of 4 x 4 pixels; cell i is coloured (10 * i + 10, 200 - i, i).
uint32_t CellColour(int cell) {
  const auto i = static_cast<uint32_t>(cell);
  // Cell 4 gives 0xFF32C404: red 10 * 4 + 10 = 50 (0x32), green 200 - 4 = 196 (0xC4), blue 4. For
  // the sheet's cells 0 to 5 each value stays within its own byte, so no two cells share a colour.
  return 0xFF000000u | ((10 * i + 10) << 16u) | ((200 - i) << 8u) | i;
}

bool WriteSheet(const std::string& path) {
  // Integer division turns a pixel into its cell, counted along the row first: pixel (9, 5) is in
  // row 5 / 4 = 1 and column 9 / 4 = 2, so cell 1 * 3 + 2 = 5.
  return kit_test::WritePng(path, 12, 8,
                            [](int x, int y) { return CellColour(y / 4 * 3 + x / 4); });
}

TEST_F(ImagesTest, DivGraphCutsCellsRowByRow) {
  ASSERT_TRUE(WriteSheet("sheet.png"));
  // Five handles are asked of a grid that holds six, so a count below the full grid must be
  // accepted and the sixth cell left out. The array has no room for a sixth handle.
  int handles[5];
  ASSERT_EQ(LoadDivGraph("sheet.png", 5, 3, 2, 4, 4, handles), 0);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(handles[i], -1);
    int width = 0;
    int height = 0;
    ASSERT_EQ(GetGraphSize(handles[i], &width, &height), 0);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    ASSERT_EQ(DrawGraph(10 * i, 0, handles[i], TRUE), 0);
    // Opposite corners of the cell are compared, so a cut that is off by even one pixel shows a
    // neighbouring cell's colour or nothing.
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{3, 3}}) {
      EXPECT_EQ(kit::ReadBackBufferPixel(10 * i + dx, dy) & 0xFFFFFFu, CellColour(i) & 0xFFFFFFu);
    }
  }
}

TEST_F(ImagesTest, DivGraphGivesNoHandlesForAMissingOrTooSmallSheet) {
  ASSERT_TRUE(WriteSheet("sheet.png"));
  struct Case {
    const char* name;
    const char* path;
    int allNum, xNum, yNum, xSize, ySize;
  };
  // Against the 12 x 8 sheet: two 8-pixel columns need 16 pixels of width, three 4-pixel rows need
  // 12 of height, and 7 cells exceed a grid of 3 * 2 = 6. Each case breaks one limit alone.
  const Case cases[] = {
      {"missing sheet", "none.png", 4, 2, 2, 4, 4},
      {"cells wider than the sheet", "sheet.png", 4, 2, 2, 8, 4},
      {"more rows than the sheet", "sheet.png", 6, 3, 3, 4, 4},
      {"more cells than the grid", "sheet.png", 7, 3, 2, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 7s make sure that a -1 found afterwards was written by the call. Eight entries are
    // enough for the largest case, which asks for 7.
    int handles[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(LoadDivGraph(c.path, c.allNum, c.xNum, c.yNum, c.xSize, c.ySize, handles), -1);
    for (int i = 0; i < c.allNum; ++i) EXPECT_EQ(handles[i], -1) << i;
  }
}

TEST_F(ImagesTest, BackslashPathsWork) {
  std::filesystem::create_directory("img");
  // Width and height differ so that swapping them would be noticed.
  ASSERT_TRUE(kit_test::WriteSolidPng("img/dot.png", 3, 5, 0xFF123456u));
  const int handle = LoadGraph("img\\dot.png");
  ASSERT_NE(handle, -1);
  int width = 0;
  int height = 0;
  EXPECT_EQ(GetGraphSize(handle, &width, &height), 0);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 5);
}

// The enemy pass asks for the size with one variable for both: it must end up with the height.
TEST_F(ImagesTest, GraphSizeIntoOneVariableLeavesTheHeight) {
  ASSERT_TRUE(kit_test::WriteSolidPng("tall.png", 3, 7, 0xFFFFFFFFu));
  const int handle = LoadGraph("tall.png");
  int both = 0;
  // Both pointers name the same variable, so the second write wins. A result of 7 rather than 3
  // means the height is stored after the width.
  ASSERT_EQ(GetGraphSize(handle, &both, &both), 0);
  EXPECT_EQ(both, 7);
}

TEST_F(ImagesTest, BrokenFilesGiveNoHandle) {
  // Every pixel gets its own grey, from 0 to 255: (2, 3) gives 2 * 16 + 3 = 35, hence 0xFF232323.
  // So much variety keeps the file well above the 40 bytes needed below.
  ASSERT_TRUE(kit_test::WritePng("good.png", 16, 16, [](int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 16 + y) * 0x010101u;
  }));
  std::ifstream good("good.png", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(good)),
                                std::istreambuf_iterator<char>());
  // The next statement reads 40 bytes from this vector, so a shorter file has to stop the test
  // here.
  ASSERT_GT(bytes.size(), 40u);
  // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so the cut leaves the header whole
  // and falls inside the chunk after it. The temporary stream is closed at the end of the
  // statement, before anything loads the file.
  std::ofstream("truncated.png", std::ios::binary).write(bytes.data(), 40);
  std::ofstream("garbage.png", std::ios::binary) << "this is not a picture at all";
  std::ofstream("empty.png", std::ios::binary).close();

  EXPECT_EQ(LoadGraph("missing.png"), -1);
  EXPECT_EQ(LoadGraph("truncated.png"), -1);
  EXPECT_EQ(LoadGraph("garbage.png"), -1);
  EXPECT_EQ(LoadGraph("empty.png"), -1);
  EXPECT_EQ(LoadGraph("."), -1);
  EXPECT_EQ(LoadGraph(nullptr), -1);
  // The uncut file still loads, so the truncated copy fails because of the cut and not because of
  // its source.
  EXPECT_NE(LoadGraph("good.png"), -1);
}

TEST_F(ImagesTest, InvalidHandlesDoNothingAndReturnMinusOne) {
  ASSERT_TRUE(kit_test::WriteSolidPng("white.png", 4, 4, 0xFFFFFFFFu));
  // A handle that was valid once must be refused as firmly as one that never existed.
  const int deleted = LoadGraph("white.png");
  ASSERT_EQ(DeleteGraph(deleted), 0);
  // Arbitrary marks: a failed GetGraphSize must leave both outputs as they were.
  int width = 11;
  int height = 22;
  for (const int handle : {-1, 0, deleted, 987654}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(DrawGraph(0, 0, handle, TRUE), -1);
    EXPECT_EQ(DrawRotaGraph(100, 100, 2.0, 0.5, handle, TRUE), -1);
    EXPECT_EQ(DrawExtendGraph(0, 0, 100, 100, handle, TRUE), -1);
    EXPECT_EQ(SetDrawScreen(handle), -1);
    EXPECT_EQ(DeleteGraph(handle), -1);
    EXPECT_EQ(GetGraphSize(handle, &width, &height), -1);
  }
  EXPECT_EQ(width, 11);
  EXPECT_EQ(height, 22);
  // A failed SetDrawScreen leaves the back buffer as the target, and nothing was drawn.
  EXPECT_EQ(BackBufferRgb(50, 50), Black);
  // Drawing still has to work after the failures, and to land in the back buffer.
  DrawPixel(5, 5, GetColor(9, 9, 9));
  EXPECT_EQ(BackBufferRgb(5, 5), (Rgb{9, 9, 9}));
}

TEST_F(ImagesTest, AlphaScreenStartsTransparentAndKeepsItsDots) {
  const int layer = MakeScreen(640, 480, TRUE);
  ASSERT_NE(layer, -1);
  ASSERT_EQ(SetDrawScreen(layer), 0);
  DrawPixel(5, 6, GetColor(10, 200, 30));
  DrawPixel(639, 479, GetColor(255, 255, 255));
  DrawPixel(640, 10, GetColor(255, 255, 255));  // outside: lost
  // The layer has to stop being the target before it can be drawn onto the back buffer.
  ASSERT_EQ(SetDrawScreen(DX_SCREEN_BACK), 0);

  // A grey ground tells transparent layer pixels, which let it through, from black ones, which
  // would hide it.
  DrawBox(0, 0, 640, 480, GetColor(40, 40, 40), TRUE);
  ASSERT_EQ(DrawGraph(0, 0, layer, TRUE), 0);
  EXPECT_EQ(BackBufferRgb(5, 6), (Rgb{10, 200, 30}));
  EXPECT_EQ(BackBufferRgb(639, 479), (Rgb{255, 255, 255}));
  EXPECT_EQ(BackBufferRgb(6, 6), (Rgb{40, 40, 40}));
  EXPECT_EQ(BackBufferRgb(320, 240), (Rgb{40, 40, 40}));

  // Drawn a second time further down, as the star layers wrap.
  ASSERT_EQ(DrawGraph(0, 100, layer, TRUE), 0);
  // The dot from layer row 6 lands at 100 + 6 = 106. The second copy starts at row 100, so the
  // first dot in row 6 stays.
  EXPECT_EQ(BackBufferRgb(5, 106), (Rgb{10, 200, 30}));
  EXPECT_EQ(BackBufferRgb(5, 6), (Rgb{10, 200, 30}));
}

TEST_F(ImagesTest, ClearingAnAlphaScreenMakesItTransparentAgain) {
  const int layer = MakeScreen(8, 8, TRUE);
  ASSERT_EQ(SetDrawScreen(layer), 0);
  DrawBox(0, 0, 8, 8, GetColor(255, 0, 0), TRUE);
  // This clears the current target, which is the layer and not the back buffer. The dot drawn next
  // shows that the layer still takes drawing after a clear.
  ClearDrawScreen();
  DrawPixel(1, 1, GetColor(0, 0, 255));
  SetDrawScreen(DX_SCREEN_BACK);
  DrawBox(0, 0, 640, 480, GetColor(40, 40, 40), TRUE);
  DrawGraph(0, 0, layer, TRUE);
  EXPECT_EQ(BackBufferRgb(0, 0), (Rgb{40, 40, 40}));
  EXPECT_EQ(BackBufferRgb(1, 1), (Rgb{0, 0, 255}));
}

TEST_F(ImagesTest, ScreenWithoutAlphaIsOpaqueBlack) {
  const int screen = MakeScreen(8, 8, FALSE);
  ASSERT_NE(screen, -1);
  DrawBox(0, 0, 640, 480, GetColor(40, 40, 40), TRUE);
  // Even with the transparency argument TRUE, the untouched screen covers the grey with black, and
  // only within its own 8 x 8 pixels.
  DrawGraph(0, 0, screen, TRUE);
  EXPECT_EQ(BackBufferRgb(3, 3), Black);
  EXPECT_EQ(BackBufferRgb(8, 8), (Rgb{40, 40, 40}));
}

// The inverted copy used by blend mode 10 follows later drawing into a screen.
TEST_F(ImagesTest, InvertedDrawingOfAScreenSeesItsLatestPixels) {
  const int screen = MakeScreen(4, 4, TRUE);
  SetDrawScreen(screen);
  DrawBox(0, 0, 4, 4, GetColor(255, 0, 0), TRUE);
  SetDrawScreen(DX_SCREEN_BACK);
  SetDrawBlendMode(DX_BLENDMODE_INVSRC, 255);
  DrawGraph(0, 0, screen, TRUE);
  // Red (255, 0, 0) inverts to (0, 255, 255).
  EXPECT_EQ(BackBufferRgb(1, 1), (Rgb{0, 255, 255}));

  // The blend mode stays set until changed, so it is reset before the blue box is painted into the
  // screen. An inverted copy kept from the first draw would give (0, 255, 255) again instead of
  // blue's inverse (255, 255, 0).
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  SetDrawScreen(screen);
  DrawBox(0, 0, 4, 4, GetColor(0, 0, 255), TRUE);
  SetDrawScreen(DX_SCREEN_BACK);
  SetDrawBlendMode(DX_BLENDMODE_INVSRC, 255);
  DrawGraph(0, 0, screen, TRUE);
  EXPECT_EQ(BackBufferRgb(1, 1), (Rgb{255, 255, 0}));
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

TEST_F(ImagesTest, BackBufferCanBeSavedAsPng) {
  DrawBox(0, 0, 640, 480, GetColor(1, 2, 3), TRUE);
  DrawPixel(7, 8, GetColor(200, 100, 50));
  ASSERT_TRUE(kit::SaveBackBufferPng("frame.png"));
  const int frame = LoadGraph("frame.png");
  ASSERT_NE(frame, -1);
  // Wiping the back buffer first means that the colours read below can only come from the saved
  // file.
  ClearDrawScreen();
  DrawGraph(0, 0, frame, FALSE);
  EXPECT_EQ(BackBufferRgb(7, 8), (Rgb{200, 100, 50}));
  EXPECT_EQ(BackBufferRgb(8, 8), (Rgb{1, 2, 3}));
  EXPECT_FALSE(kit::SaveBackBufferPng("no/such/folder/frame.png"));
}

}  // namespace
