#include "backdrop/starfield.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/headless_kit.h"

namespace {

using Dots = std::map<std::pair<int, int>, uint32_t>;  // (x, y) -> 0xRRGGBB

class StarfieldTest : public testsupport::HeadlessKitTest {
 protected:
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

// Known dots of the sky of seed 1234, worked out apart from the game with the
// kit's generator (PCG32, Lemire's bounded draws): dot k of layer i takes the
// draws 250 i + 5 k to 250 i + 5 k + 4 as blue, green, red, y and x.
TEST_F(StarfieldTest, EachLayerHoldsFiftyDotsDrawnInRandomOrder) {
  struct KnownDot {
    int layer, dot;
    int x, y;
    uint32_t colour;
  };
  const KnownDot knownDots[] = {
      {0, 43, 13, 193, 0xCB2BF3},  {0, 1, 370, 276, 0x27C9AA},  {0, 49, 430, 265, 0x779520},
      {2, 17, 497, 330, 0x681EC0}, {5, 49, 163, 475, 0x2D5C26},
  };
  // Layer 0 loses its dot 22 below the image (y 480), and its dot 0 lies under
  // dot 43, drawn later at the same pixel.
  const size_t dotsShown[StarLayerCount] = {48, 50, 50, 50, 50, 50};

  SRand(1234);
  StarLayers stars{};
  InitStarfield(stars);
  EXPECT_EQ(GetRand(1000), 285) << "the sky took exactly 1500 draws";
  std::vector<Dots> layers;
  for (int layer = 0; layer < StarLayerCount; ++layer) {
    EXPECT_EQ(stars.offsets[layer], 0.0);
    ASSERT_NE(stars.images[layer], -1);
    layers.push_back(DrawnLayer(stars.images[layer]));
    EXPECT_EQ(layers[layer].size(), dotsShown[layer]) << "layer " << layer;
  }
  for (const KnownDot& known : knownDots) {
    SCOPED_TRACE("layer " + std::to_string(known.layer) + " dot " + std::to_string(known.dot));
    const auto found = layers[known.layer].find({known.x, known.y});
    ASSERT_NE(found, layers[known.layer].end());
    EXPECT_EQ(found->second, known.colour);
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

// Made a layer at a time between frames, as start-up does, the sky is the one
// InitStarfield makes, and each frame in between still draws to the back buffer.
TEST_F(StarfieldTest, LayersMadeOneAtATimeBetweenFramesGiveTheSameSky) {
  SRand(99);
  StarLayers whole{};
  InitStarfield(whole);
  std::vector<Dots> expected;
  for (int image : whole.images) expected.push_back(DrawnLayer(image));
  ReleaseLayers(whole);

  SRand(99);
  StarLayers stars{};
  int made = 0;
  while (MakeNextStarLayer(stars)) {
    ++made;
    ClearDrawScreen();
    DrawPixel(10, 10, GetColor(255, 255, 255));
    ASSERT_EQ(kit::ReadBackBufferPixel(10, 10) & 0xFFFFFF, 0xFFFFFFu) << "after layer " << made;
  }
  EXPECT_EQ(made, StarLayerCount);
  EXPECT_FALSE(MakeNextStarLayer(stars)) << "nothing more once all are made";
  std::vector<Dots> layers;
  for (int layer = 0; layer < StarLayerCount; ++layer) {
    EXPECT_EQ(stars.offsets[layer], 0.0);
    layers.push_back(DrawnLayer(stars.images[layer]));
  }
  EXPECT_EQ(layers, expected);
  ReleaseLayers(stars);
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
