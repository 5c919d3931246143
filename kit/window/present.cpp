// Showing the back buffer in the window: scaled into the window's surface with
// sharp pixels and its proportions kept, black around it. ScreenFlip shows
// each frame and waits for the next.
#include <cstdint>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/window/display_mode.h"
#include "kit/window/letterbox.h"
#include "kit/window/window_internal.h"

namespace {

SDL_Window* window = nullptr;
int64_t presentedFrames = 0;

// The window surface at the last present: a new surface or a new size (after
// a resize) means the borders are drawn afresh.
struct LastPresent {
  SDL_Surface* surface = nullptr;
  int width = 0;
  int height = 0;
};
LastPresent last;

// Our own scaler writes 32-bit pixels with red, green and blue where the back
// buffer has them; any other window format goes through SDL's blit.
bool SameColourLayout(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rmask == 0x00FF0000u && format.Gmask == 0x0000FF00u &&
         format.Bmask == 0x000000FFu;
}

kit::detail::PixelRows RowsOf(SDL_Surface* surface) {
  return {static_cast<uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
}

void DrawPicture(SDL_Surface* picture, SDL_Surface* target, const kit::detail::PictureRect& place,
                 bool withBorders) {
  const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
  if (!SameColourLayout(*target->format)) {
    if (withBorders) SDL_FillRect(target, nullptr, black);
    SDL_Rect to{place.x, place.y, place.width, place.height};
    // Surface-to-surface scaling in SDL 2 is nearest neighbour.
    SDL_BlitScaled(picture, nullptr, target, &to);
    return;
  }
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  const kit::detail::PixelRows rows = RowsOf(target);
  if (withBorders) kit::detail::FillOutside(rows, place, black);
  kit::detail::ScaleNearest(
      {static_cast<const uint8_t*>(picture->pixels), picture->w, picture->h, picture->pitch}, rows,
      place);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

// On X11, SDL 2 decides by itself whether to show a window surface through an
// OpenGL texture, opening a trial OpenGL context to decide. Under Mesa's
// software OpenGL (Xvfb, a machine without a GPU driver) it takes that path:
// measured here, 0.13 of a core in play, 140 MB at the peak and some 250 ms of
// CPU more before the first frame, against 0.05 of a core and 50 MB for the
// plain copy through X11 shared memory. With a GPU the copy of one 640 x 480
// picture a frame costs little as well, so X11 gets the copy, unless
// SDL_FRAMEBUFFER_ACCELERATION says otherwise. Other drivers (Wayland) have
// only the texture path and keep it.
void ChooseWindowSurfacePath() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  }
}

}  // namespace

namespace kit::detail {

SDL_Window* Window() { return window; }

bool OpenPresentation(const char* title, bool windowed) {
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
  if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth,
                            ScreenHeight, flags);
  if (window == nullptr) return false;
  ChooseWindowSurfacePath();
  if (SDL_GetWindowSurface(window) == nullptr) {
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
  }
  // Smaller than a quarter of the picture, nothing can be made out.
  SDL_SetWindowMinimumSize(window, ScreenWidth / 4, ScreenHeight / 4);
  MatchCursorToWindowMode();
  last = LastPresent{};
  SpoilBorders();
  return true;
}

void ClosePresentation() {
  if (window != nullptr) {
    SDL_DestroyWindow(window);
    SDL_ShowCursor(SDL_ENABLE);
  }
  window = nullptr;
  last = LastPresent{};
}

void SetPresentationTitle(const char* title) {
  if (window != nullptr) SDL_SetWindowTitle(window, title);
}

void PresentBackBuffer() {
  SDL_RenderFlush(Renderer());
  if (window == nullptr) return;
  // After a resize SDL hands out a new surface here.
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return;
  const PictureRect place = FitPicture(target->w, target->h, ScreenWidth, ScreenHeight);
  bool withBorders = TakeBordersSpoiled();
  if (target != last.surface || target->w != last.width || target->h != last.height) {
    withBorders = true;
    last = LastPresent{target, target->w, target->h};
  }
  DrawPicture(BackBuffer(), target, place, withBorders);
  if (withBorders) {
    SDL_UpdateWindowSurface(window);
  } else {
    const SDL_Rect changed{place.x, place.y, place.width, place.height};
    SDL_UpdateWindowSurfaceRects(window, &changed, 1);
  }
}

}  // namespace kit::detail

namespace kit {

int64_t PresentedFrameCount() { return presentedFrames; }

}  // namespace kit

int ScreenFlip() {
  if (kit::detail::Renderer() == nullptr) return -1;
  kit::detail::PresentBackBuffer();
  ++presentedFrames;
  kit::detail::WaitForNextFrame();
  return 0;
}
