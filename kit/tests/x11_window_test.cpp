// Frames presented in a real X window (run on a private Xvfb by on_xvfb.sh):
// what the server holds for the window is read back and must be the frame
// presented, pixel for pixel, at 640 x 480 and in a resized window, whether
// the kit's own shared image carries the frames or SDL's window surface does.
//   FERROW_EXPECT_SHARED_IMAGE=1|0 says which the server offers.
#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// After Xlib: SDL gives the window's X11 handles only when Xlib came first.
#include <SDL2/SDL_syswm.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/window/window_internal.h"
#include "kit/window/x11_image.h"

namespace {

struct XWindow {
  Display* display = nullptr;
  Window window = 0;
};

XWindow GameWindow() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(kit::detail::Window(), &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return {};
  }
  return {info.info.x11.display, info.info.x11.window};
}

// The window's pixels as the server holds them, 0xRRGGBB. Asked on the game's
// own connection, so the server has handled every frame sent before.
std::vector<uint32_t> WindowPixels(int width, int height) {
  const XWindow x = GameWindow();
  std::vector<uint32_t> pixels;
  XImage* image = XGetImage(x.display, x.window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int column = 0; column < width; ++column) {
      pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, y)) & 0xFFFFFFu);
    }
  }
  XDestroyImage(image);
  return pixels;
}

std::vector<uint32_t> KeptFramePixels() {
  const SDL_Surface* kept = kit::detail::KeptFrame();
  std::vector<uint32_t> pixels;
  for (int y = 0; y < kept->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(kept->pixels) +
                                                        y * kept->pitch);
    for (int x = 0; x < kept->w; ++x) pixels.push_back(row[x] & 0xFFFFFFu);
  }
  return pixels;
}

void WindowSize(int& width, int& height) {
  SDL_GetWindowSize(kit::detail::Window(), &width, &height);
}

// Resizes the window and waits until both SDL and the server have it so. At
// the screen's corner, so that all of it is on the screen to be read back.
bool ResizeWindow(int width, int height) {
  SDL_SetWindowPosition(kit::detail::Window(), 0, 0);
  SDL_SetWindowSize(kit::detail::Window(), width, height);
  for (int wait = 0; wait < 200; ++wait) {
    ProcessMessage();
    int w = 0;
    int h = 0;
    WindowSize(w, h);
    XWindowAttributes attributes{};
    const XWindow x = GameWindow();
    XGetWindowAttributes(x.display, x.window, &attributes);
    if (w == width && h == height && attributes.width == width && attributes.height == height) {
      return true;
    }
    SDL_Delay(10);
  }
  return false;
}

// Small steps of a generator of our own: the same frames every run.
uint32_t NextRandom(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// A frame of the kinds of change play makes: a box that moves, scattered
// single pixels that move, and now and then another clear colour.
void DrawFrame(int frame, uint32_t& seed) {
  if (frame % 10 == 7) {
    ASSERT_TRUE(kit::detail::FillBackBuffer(0xFF203040u));
  } else {
    ClearDrawScreen();
  }
  DrawBox(20 + frame * 13, 40 + frame * 5, 90 + frame * 13, 100 + frame * 5, GetColor(255, 200, 40),
          TRUE);
  for (int star = 0; star < 60; ++star) {
    const int x = static_cast<int>(NextRandom(seed) % 640);
    const int y = static_cast<int>(NextRandom(seed) % 480);
    DrawPixel(x, y, GetColor(200, 220, 255));
  }
}

class X11WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kit::StartOptions options;
    options.silent = true;
    kit::SetStartOptions(options);
    kit::SetFramePacing(false);
    ChangeWindowMode(TRUE);
    ASSERT_EQ(DxLib_Init(), 0) << "the kit did not open a window";
    SetDrawScreen(DX_SCREEN_BACK);
  }
  static void TearDownTestSuite() { DxLib_End(); }

  void SetUp() override {
    ASSERT_NE(GameWindow().display, nullptr) << "the window is not on X11";
    ASSERT_TRUE(ResizeWindow(640, 480));
  }
};

TEST_F(X11WindowTest, TheSharedImageIsUsedWhereTheServerOffersIt) {
  const char* expected = std::getenv("FERROW_EXPECT_SHARED_IMAGE");
  ASSERT_NE(expected, nullptr) << "set FERROW_EXPECT_SHARED_IMAGE to 1 or 0";
  EXPECT_EQ(kit::detail::WindowImageOpen(), std::strcmp(expected, "1") == 0);
}

// With the events read every frame, as the game does, the server's word that
// it took a frame comes before the next; without, the kit waits for it.
TEST_F(X11WindowTest, EveryPresentedFrameIsWhatTheWindowShows) {
  for (const bool readEvents : {true, false}) {
    SCOPED_TRACE(readEvents ? "events read every frame" : "events never read");
    uint32_t seed = 12345;
    for (int frame = 0; frame < 30; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      if (readEvents) ProcessMessage();
      DrawFrame(frame, seed);
      ASSERT_EQ(ScreenFlip(), 0);
      const std::vector<uint32_t> shown = WindowPixels(640, 480);
      ASSERT_EQ(shown.size(), size_t{640 * 480});
      // Something was drawn: a blank window would not pass for a frame.
      const auto boxMiddle =
          static_cast<size_t>(70 + frame * 5) * 640 + static_cast<size_t>(55 + frame * 13);
      ASSERT_NE(KeptFramePixels()[boxMiddle], 0u);
      ASSERT_EQ(shown, KeptFramePixels());
    }
  }
}

// 1000 x 600: the picture 800 x 600 in the middle, 100 columns black each side.
TEST_F(X11WindowTest, AResizedWindowShowsTheWholePictureWithBlackBorders) {
  ASSERT_TRUE(ResizeWindow(1000, 600));
  for (int frame = 0; frame < 3; ++frame) {
    ClearDrawScreen();
    DrawBox(0, 0, 640, 480, GetColor(255, 255, 255), TRUE);
    ASSERT_EQ(ScreenFlip(), 0);
    ProcessMessage();
  }
  const std::vector<uint32_t> shown = WindowPixels(1000, 600);
  ASSERT_EQ(shown.size(), size_t{1000 * 600});
  for (const int y : {0, 299, 599}) {
    SCOPED_TRACE("row " + std::to_string(y));
    const auto at = [&](int x) {
      return shown[static_cast<size_t>(y) * 1000 + static_cast<size_t>(x)];
    };
    EXPECT_EQ(at(0), 0x000000u);
    EXPECT_EQ(at(99), 0x000000u);
    EXPECT_EQ(at(100), 0xFFFFFFu);
    EXPECT_EQ(at(899), 0xFFFFFFu);
    EXPECT_EQ(at(900), 0x000000u);
    EXPECT_EQ(at(999), 0x000000u);
  }
  // Back at 640 x 480 the picture fills the window again, unscaled.
  ASSERT_TRUE(ResizeWindow(640, 480));
  uint32_t seed = 99;
  for (int frame = 0; frame < 3; ++frame) {
    DrawFrame(frame, seed);
    ASSERT_EQ(ScreenFlip(), 0);
    ProcessMessage();
  }
  EXPECT_EQ(WindowPixels(640, 480), KeptFramePixels());
}

}  // namespace
