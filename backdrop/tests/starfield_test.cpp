#include "backdrop/starfield.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/headless_kit.h"

namespace {

using Dots = std::map<std::pair<int, int>, uint32_t>;  // (x, y) -> 0xRRGGBB

class StarfieldTest : public testsupport::HeadlessKitTest {
 protected:
  // The dots each layer should hold for a seed, drawing the random numbers in
  // the order blue, green, red, y, x.
  static std::vector<Dots> ExpectedSky(int seed) {
    SRand(seed);
    std::vector<Dots> layers(StarLayerCount);
    for (Dots& dots : layers) {
      for (int star = 0; star < 50; ++star) {
        const uint32_t blue = GetRand(255);
        const uint32_t green = GetRand(255);
        const uint32_t red = GetRand(255);
        const int y = GetRand(480);
        const int x = GetRand(640);
        if (x < 640 && y < 480) dots[{x, y}] = red << 16 | green << 8 | blue;
      }
    }
    return layers;
  }

  // The non-black pixels of the back buffer.
  static Dots ReadDots() {
    Dots dots;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint32_t colour = kit::ReadBackBufferPixel(x, y) & 0xFFFFFF;
        if (colour != 0) dots[{x, y}] = colour;
      }
    }
    return dots;
  }

  static Dots DrawnLayer(int image) {
    ClearDrawScreen();
    DrawGraph(0, 0, image, TRUE);
    return ReadDots();
  }

  static void ReleaseLayers(const StarLayers& stars) {
    for (int image : stars.images) DeleteGraph(image);
  }
};

TEST_F(StarfieldTest, EachLayerHoldsFiftyDotsDrawnInRandomOrder) {
  const std::vector<Dots> expected = ExpectedSky(1234);
  SRand(1234);
  StarLayers stars{};
  InitStarfield(stars);
  for (int layer = 0; layer < StarLayerCount; ++layer) {
    EXPECT_EQ(stars.offsets[layer], 0.0);
    ASSERT_NE(stars.images[layer], -1);
    EXPECT_EQ(DrawnLayer(stars.images[layer]), expected[layer]) << "layer " << layer;
  }
  ReleaseLayers(stars);
}

TEST_F(StarfieldTest, SameSeedSameSkyOtherSeedOtherSky) {
  auto sky = [this](int seed) {
    SRand(seed);
    StarLayers stars{};
    InitStarfield(stars);
    std::vector<Dots> layers;
    for (int image : stars.images) layers.push_back(DrawnLayer(image));
    ReleaseLayers(stars);
    return layers;
  };
  const std::vector<Dots> first = sky(99);
  EXPECT_EQ(sky(99), first);
  EXPECT_NE(sky(100), first);
}

TEST_F(StarfieldTest, DrawsToTheBackBufferAfterwards) {
  StarLayers stars{};
  InitStarfield(stars);
  ClearDrawScreen();
  DrawPixel(10, 10, GetColor(255, 255, 255));
  EXPECT_EQ(kit::ReadBackBufferPixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
  ReleaseLayers(stars);
}

TEST_F(StarfieldTest, LayersScrollAtTheirSpeedsAndWrapToZero) {
  StarLayers stars{};
  InitStarfield(stars);
  StepStarfield(stars);
  for (int layer = 0; layer < StarLayerCount; ++layer) {
    EXPECT_EQ(stars.offsets[layer], layer + 1.0);
  }
  for (int step = 2; step <= 480; ++step) {
    StepStarfield(stars);
    for (int layer = 0; layer < StarLayerCount; ++layer) {
      const double expected = static_cast<double>((layer + 1) * step % 480);
      ASSERT_EQ(stars.offsets[layer], expected) << "layer " << layer << " step " << step;
    }
    if (step == 79) {
      EXPECT_EQ(stars.offsets[5], 474.0);
    }
    if (step == 80) {
      EXPECT_EQ(stars.offsets[5], 0.0) << "layer 5 wraps at its 80th step";
    }
  }
  ReleaseLayers(stars);
}

TEST_F(StarfieldTest, LayerIsDrawnAtItsOffsetAndWrapsWithoutASeam) {
  StarLayers stars{};
  InitStarfield(stars);
  const Dots fastest = DrawnLayer(stars.images[5]);
  ASSERT_FALSE(fastest.empty());
  for (int layer = 0; layer < 5; ++layer) {  // only layer 5 shows
    DeleteGraph(stars.images[layer]);
    stars.images[layer] = -1;
  }

  for (int step = 1; step <= 79; ++step) StepStarfield(stars);
  for (int shift : {0, 6}) {
    ClearDrawScreen();
    StepStarfield(stars);
    ASSERT_EQ(stars.offsets[5], shift);
    Dots shifted;
    for (const auto& [place, colour] : fastest) {
      shifted[{place.first, (place.second + shift) % 480}] = colour;
    }
    EXPECT_EQ(ReadDots(), shifted) << "offset " << shift;
  }
  DeleteGraph(stars.images[5]);
}

}  // namespace
