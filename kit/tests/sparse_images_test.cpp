// Mostly transparent images drawn by their opaque pixels alone must give the
// very frame that the ordinary blit gives.
#include <gtest/gtest.h>

#include <vector>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/headless_kit.h"

namespace {

class SparseImagesTest : public testsupport::HeadlessKitTest {
 protected:
  // Sparse drawing, brightness and blend mode are global to the kit, and DrawLayers leaves the
  // first two changed.
  void TearDown() override {
    kit::detail::UseSparseDrawing(true);
    SetDrawBright(255, 255, 255);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  }
};

// The top byte is masked off, so frames are compared by colour alone, row by row.
std::vector<uint32_t> Frame() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) pixels.push_back(kit::ReadBackBufferPixel(x, y) & 0xFFFFFFu);
  }
  return pixels;
}

// Even 2000 dots fill under 1 percent of the 307200 pixels, so the layer stays mostly transparent.
int StarLayer(int dots) {
  const int layer = MakeScreen(640, 480, TRUE);
  SetDrawScreen(layer);
  for (int i = 0; i < dots; ++i) {
    const unsigned int colour = GetColor(GetRand(255), GetRand(255), GetRand(255));
    const int y = GetRand(480);
    DrawPixel(GetRand(640), y, colour);
  }
  SetDrawScreen(DX_SCREEN_BACK);
  return layer;
}

std::vector<uint32_t> DrawLayers(const std::vector<int>& layers, bool sparse, int red, int green,
                                 int blue) {
  kit::detail::UseSparseDrawing(sparse);
  SetDrawBright(255, 255, 255);
  ClearDrawScreen();
  DrawBox(100, 100, 300, 200, GetColor(90, 60, 30), TRUE);
  // Set only after the box is drawn, so the brightness affects the layers and not the ground below
  // them.
  SetDrawBright(red, green, blue);
  int offset = 37;
  for (const int layer : layers) {
    // The two copies lie 480 rows apart and together fill the height: at offset 37 they start at
    // -443 and 37, so one is cut at the top edge and the other at the bottom.
    DrawGraph(0, offset - 480, layer, TRUE);
    DrawGraph(0, offset, layer, TRUE);
    offset += 111;
  }
  return Frame();
}

TEST_F(SparseImagesTest, SameFrameAsTheOrdinaryBlit) {
  // Made once, outside the loop, because the dots are random and both ways of drawing need the
  // same ones.
  const std::vector<int> layers = {StarLayer(50), StarLayer(50), StarLayer(2000)};
  struct Bright {
    int r, g, b;
  };
  for (const Bright bright : {Bright{255, 255, 255}, Bright{254, 254, 254}, Bright{128, 200, 30}}) {
    SCOPED_TRACE(bright.r);
    const std::vector<uint32_t> sparse = DrawLayers(layers, true, bright.r, bright.g, bright.b);
    const std::vector<uint32_t> ordinary = DrawLayers(layers, false, bright.r, bright.g, bright.b);
    int differing = 0;
    for (size_t i = 0; i < sparse.size(); ++i) differing += sparse[i] != ordinary[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(SparseImagesTest, DrawingIntoALayerAgainShowsTheNewDots) {
  const int layer = MakeScreen(640, 480, TRUE);
  SetDrawScreen(layer);
  DrawPixel(10, 10, GetColor(255, 0, 0));
  SetDrawScreen(DX_SCREEN_BACK);
  DrawGraph(0, 0, layer, TRUE);
  EXPECT_EQ(kit::ReadBackBufferPixel(10, 10) & 0xFFFFFFu, 0xFF0000u);

  SetDrawScreen(layer);
  DrawPixel(20, 20, GetColor(0, 255, 0));
  SetDrawScreen(DX_SCREEN_BACK);
  // Without clearing, the red dot of the first draw would still be there and prove nothing about
  // the second.
  ClearDrawScreen();
  DrawGraph(0, 0, layer, TRUE);
  EXPECT_EQ(kit::ReadBackBufferPixel(10, 10) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(kit::ReadBackBufferPixel(20, 20) & 0xFFFFFFu, 0x00FF00u);
}

// A half-transparent dot blends with what lies below, as in the ordinary blit.
TEST_F(SparseImagesTest, PartlyTransparentPixelsStillBlend) {
  const int layer = MakeScreen(64, 64, TRUE);
  SetDrawScreen(layer);
  DrawPixel(4, 4, GetColor(255, 0, 0));
  SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
  DrawPixel(5, 5, GetColor(255, 255, 255));
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  SetDrawScreen(DX_SCREEN_BACK);
  std::vector<uint32_t> seen[2];
  for (const bool sparse : {true, false}) {
    kit::detail::UseSparseDrawing(sparse);
    // Painted again in each pass, so the second blend doesn't fall on the dots of the first.
    DrawBox(0, 0, 64, 64, GetColor(0, 0, 200), TRUE);
    DrawGraph(0, 0, layer, TRUE);
    seen[sparse ? 0 : 1] = {kit::ReadBackBufferPixel(4, 4), kit::ReadBackBufferPixel(5, 5)};
  }
  EXPECT_EQ(seen[0], seen[1]);
  // Equal results alone would also come from both passes dropping the dot. White at half strength
  // must move blue away from the box's 200 and add some red.
  EXPECT_NE(seen[0][1] & 0xFFu, 200u) << "the dot is missing";
  EXPECT_NE(seen[0][1] & 0xFF0000u, 0u) << "the dot is missing";
}

}  // namespace
