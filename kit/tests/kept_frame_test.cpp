// Presenting hands the back buffer's pixels over as the kept frame without a
// copy; whatever reads or draws next must still find the presented picture in
// the back buffer, and a clear must not disturb the kept frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/headless_kit.h"

namespace {

class KeptFrameTest : public testsupport::HeadlessKitTest {};

// Colours without their alpha.
constexpr uint32_t Black = 0x000000u;
constexpr uint32_t Red = 0xFF0000u;
constexpr uint32_t Green = 0x00FF00u;

uint32_t KeptPixel(int x, int y) {
  const SDL_Surface* kept = kit::detail::KeptFrame();
  const auto* row = static_cast<const uint8_t*>(kept->pixels) + y * kept->pitch;
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
}

uint32_t BackPixel(int x, int y) { return kit::ReadBackBufferPixel(x, y) & 0xFFFFFFu; }

// A frame with a red box at (10, 10)..(20, 20), handed over as a present does.
void PresentRedBox() {
  ClearDrawScreen();
  DrawBox(10, 10, 20, 20, GetColor(255, 0, 0), TRUE);
  ASSERT_NE(kit::detail::KeepPresentedFrame(), nullptr);
}

TEST_F(KeptFrameTest, TheKeptFrameIsThePresentedPicture) {
  PresentRedBox();
  EXPECT_EQ(KeptPixel(15, 15), Red);
  EXPECT_EQ(KeptPixel(5, 5), Black);
}

TEST_F(KeptFrameTest, ReadingAfterAPresentFindsThePresentedPicture) {
  PresentRedBox();
  EXPECT_EQ(BackPixel(15, 15), Red);
  EXPECT_EQ(BackPixel(5, 5), Black);
}

TEST_F(KeptFrameTest, DrawingAfterAPresentDrawsOverThePresentedPicture) {
  PresentRedBox();
  // Twice: the second present hands over the other pixels, which held the
  // frame before last until something drew.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    DrawBox(30, 30, 40, 40, GetColor(0, 255, 0), TRUE);
    EXPECT_EQ(BackPixel(15, 15), Red);
    EXPECT_EQ(BackPixel(35, 35), Green);
    ASSERT_NE(kit::detail::KeepPresentedFrame(), nullptr);
    EXPECT_EQ(KeptPixel(15, 15), Red);
    EXPECT_EQ(KeptPixel(35, 35), Green);
  }
}

TEST_F(KeptFrameTest, AClearAfterAPresentLeavesTheKeptFrameAlone) {
  PresentRedBox();
  ASSERT_EQ(ClearDrawScreen(), 0);
  EXPECT_EQ(BackPixel(15, 15), Black);
  EXPECT_EQ(KeptPixel(15, 15), Red);
  DrawBox(30, 30, 40, 40, GetColor(0, 255, 0), TRUE);
  ASSERT_NE(kit::detail::KeepPresentedFrame(), nullptr);
  EXPECT_EQ(KeptPixel(15, 15), Black);
  EXPECT_EQ(KeptPixel(35, 35), Green);
}

TEST_F(KeptFrameTest, AClearReachesEveryPixelAndWhatWasDrawnBeforeIt) {
  // Drawn through SDL's renderer, which may hold the box until it is flushed.
  DrawBox(0, 0, 640, 480, GetColor(0, 255, 0), TRUE);
  ASSERT_EQ(ClearDrawScreen(), 0);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{639, 0}, std::pair{0, 479},
                             std::pair{639, 479}, std::pair{320, 240}}) {
    EXPECT_EQ(BackPixel(x, y), Black) << x << "," << y;
  }
}

}  // namespace
