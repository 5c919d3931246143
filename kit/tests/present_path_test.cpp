/*
 * Checks the functions that settle how finished frames reach the display and what paces the game.
 * A renderer flag and a refresh rate go in as plain values, and a path, a pacer and a vertical
 * blank flag come out, so the tests open no window. The choice made from those facts comes first,
 * then a forced path, then the two readers of strings that recognise a forced path and a software
 * renderer.
 */
#include "kit/window/present_path.h"

#include <gtest/gtest.h>

namespace {

using kit::detail::ChooseForcedPresentation;
using kit::detail::ChoosePresentation;
using kit::detail::DisplayFacts;
using kit::detail::FramePacer;
using kit::detail::PresentChoice;
using kit::detail::PresentPath;

constexpr PresentChoice Copy{PresentPath::SharedMemory, FramePacer::Clock, false};
constexpr PresentChoice GlBlank{PresentPath::OpenGl, FramePacer::VerticalBlank, true};
constexpr PresentChoice GlClockVsync{PresentPath::OpenGl, FramePacer::Clock, true};
constexpr PresentChoice GlClockNoVsync{PresentPath::OpenGl, FramePacer::Clock, false};

TEST(ChoosePresentation, RendererAndRefreshRateGiveThePathAndThePacer) {
  struct Case {
    bool hardware;
    double hz;
    PresentChoice expected;
  };
  // One percent of 60 is 0.6, so the band runs from 59.4 to 60.6: 59.41 and 60.59 lie just inside,
  // 59.3 and 60.7 just outside. A rate of 0 with hardware OpenGL falls in with the fast displays,
  // not the slow ones.
  const Case cases[] = {
      // Software OpenGL or none: the copy and the clock, at any rate.
      {false, 60.0, Copy},
      {false, 144.0, Copy},
      {false, 0.0, Copy},
      // 60 Hz within 1 %: the vertical blank paces the game.
      {true, 60.0, GlBlank},
      {true, 59.94, GlBlank},
      {true, 59.41, GlBlank},
      {true, 60.59, GlBlank},
      // Other rates: 60 frames a second by the clock, presented at a vertical blank.
      {true, 60.7, GlClockVsync},
      {true, 75.0, GlClockVsync},
      {true, 144.0, GlClockVsync},
      {true, 0.0, GlClockVsync},
      // Slower displays: waiting for their blank would slow the game down.
      {true, 59.3, GlClockNoVsync},
      {true, 50.0, GlClockNoVsync},
      {true, 30.0, GlClockNoVsync},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePresentation(DisplayFacts{c.hardware, c.hz}), c.expected)
        << (c.hardware ? "hardware" : "software") << " at " << c.hz << " Hz";
  }
}

TEST(ChoosePresentation, AForcedPathKeepsThePacingOfTheDisplay) {
  // Forcing OpenGL overrides a false hardware flag, yet the rate still picks the pacing: 60 gives
  // the vertical blank, 50 the clock without it.
  EXPECT_EQ(ChooseForcedPresentation(PresentPath::OpenGl, {false, 60.0}), GlBlank);
  EXPECT_EQ(ChooseForcedPresentation(PresentPath::OpenGl, {false, 0.0}), GlClockVsync);
  EXPECT_EQ(ChooseForcedPresentation(PresentPath::OpenGl, {true, 50.0}), GlClockNoVsync);
  EXPECT_EQ(ChooseForcedPresentation(PresentPath::SharedMemory, {true, 60.0}), Copy);
}

TEST(ForcedPresentPath, ReadsGlOrShmAndNothingElse) {
  using kit::detail::ForcedPresentPath;
  EXPECT_EQ(ForcedPresentPath("gl"), PresentPath::OpenGl);
  EXPECT_EQ(ForcedPresentPath("GL"), PresentPath::OpenGl);
  EXPECT_EQ(ForcedPresentPath("opengl"), PresentPath::OpenGl);
  EXPECT_EQ(ForcedPresentPath("shm"), PresentPath::SharedMemory);
  for (const char* other : {"", "auto", "vulkan", "gl ", "shmem"}) {
    EXPECT_FALSE(ForcedPresentPath(other).has_value()) << "'" << other << "'";
  }
  EXPECT_FALSE(ForcedPresentPath(nullptr).has_value());
}

TEST(IsSoftwareRenderer, TellsSoftwareRasterisersFromGpus) {
  for (const char* software :
       {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "Mesa X11 swrast",
        "Google SwiftShader", ""}) {
    EXPECT_TRUE(kit::detail::IsSoftwareRenderer(software)) << software;
  }
  // The second name contains LLVM just as the first software name does, so that word alone must
  // not mark a renderer as software.
  for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
                          "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
                          "NVIDIA GeForce RTX 3060/PCIe/SSE2"}) {
    EXPECT_FALSE(kit::detail::IsSoftwareRenderer(gpu)) << gpu;
  }
}

}  // namespace
