// Showing the back buffer in the window: the largest picture of its
// proportions that fits (or whole-number enlargement only, when the player
// asks for it), sharp pixels, black around it. Two ways there, chosen once
// when the window opens (present_path.h): OpenGL with vsync, or a copy into
// the window's image in memory shared with the X server (x11_image.h), or
// else into SDL's window surface. The last presented
// frame is kept, so that an uncovered, restored or resized window shows it
// again at once, whether or not the game is drawing.
#include <SDL2/SDL_opengl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/draw2d/drawn_pieces.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/window/display_mode.h"
#include "kit/window/letterbox.h"
#include "kit/window/present_path.h"
#include "kit/window/sharp_scale.h"
#include "kit/window/window_internal.h"
#include "kit/window/x11_image.h"

namespace {

SDL_Window* window = nullptr;
int64_t presentedFrames = 0;
std::function<void(int64_t frame)> frameWatcher;
kit::detail::PresentChoice choice;
bool wholeFactorsOnly = false;
bool haveFrame = false;

// ---- Shared memory: our own scaler into the window's image -----------------

// Where the window's picture is drawn: our own image, or SDL's window surface.
struct Canvas {
  // Pixels in our colour layout; none when SDL's surface has another.
  kit::detail::PixelRows rows;
  // SDL's window surface, or null for our own image.
  SDL_Surface* surface = nullptr;
  int width = 0;
  int height = 0;
  // New, or at a new size (after a resize): the borders are drawn afresh.
  bool fresh = false;
};

// SDL's window surface at the last present.
struct LastSurface {
  SDL_Surface* surface = nullptr;
  int width = 0;
  int height = 0;
};
LastSurface lastSurface;
// The canvas shows the kept frame unscaled: a new frame need only copy the
// pieces where the two differ.
bool showsKeptFrameUnscaled = false;
// Per row, the pieces where the back buffer may differ from the kept frame.
std::vector<uint64_t> changedPieces;

// The page draws the frames itself (page_window.cpp).
bool pageShowsFrames = false;

#ifdef __EMSCRIPTEN__
// The rows [top, bottom) that hold any of the changed pieces.
kit::detail::RowSpan ChangedRows(const std::vector<uint64_t>& changed) {
  kit::detail::RowSpan rows;
  const int height = static_cast<int>(changed.size());
  while (rows.top < height && changed[static_cast<size_t>(rows.top)] == 0) ++rows.top;
  rows.bottom = height;
  while (rows.bottom > rows.top && changed[static_cast<size_t>(rows.bottom - 1)] == 0)
    --rows.bottom;
  return rows;
}
#endif

// ---- OpenGL: textures scaled by the GPU ------------------------------------

SDL_Renderer* glRenderer = nullptr;
SDL_Texture* frameTexture = nullptr;
// The frame enlarged by a whole factor, shrunk to the place by linear filtering.
SDL_Texture* enlargedTexture = nullptr;
int enlargedFactor = 0;
bool vsyncOn = false;

kit::detail::PictureRect PlaceIn(int width, int height) {
  return wholeFactorsOnly ? kit::detail::FitPicture(width, height, ScreenWidth, ScreenHeight)
                          : kit::detail::FillPicture(width, height, ScreenWidth, ScreenHeight);
}

// Our own scaler writes 32-bit pixels with red, green and blue where the back
// buffer has them; any other window format goes through SDL's blit.
bool SameColourLayout(const SDL_PixelFormat& format) {
  return format.BytesPerPixel == 4 && format.Rmask == 0x00FF0000u && format.Gmask == 0x0000FF00u &&
         format.Bmask == 0x000000FFu;
}

kit::detail::PixelRows RowsOf(SDL_Surface* surface) {
  return {static_cast<uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
}

// The canvas for this frame: our own image at the window's size while it can
// be had, else SDL's window surface (after a resize SDL hands out a new one).
std::optional<Canvas> CurrentCanvas() {
  if (kit::detail::WindowImageOpen()) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (const auto image = kit::detail::WindowImageOfSize(width, height)) {
      return Canvas{image->rows, nullptr, width, height, image->fresh};
    }
    // Still open: the window has no size to draw at just now.
    if (kit::detail::WindowImageOpen()) return std::nullopt;
  }
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return std::nullopt;
  Canvas canvas{{}, target, target->w, target->h, false};
  if (SameColourLayout(*target->format)) canvas.rows = RowsOf(target);
  if (target != lastSurface.surface || target->w != lastSurface.width ||
      target->h != lastSurface.height) {
    canvas.fresh = true;
    lastSurface = LastSurface{target, target->w, target->h};
  }
  return canvas;
}

// Black, as the canvas holds it.
uint32_t Black(const Canvas& canvas) {
  return canvas.surface != nullptr ? SDL_MapRGB(canvas.surface->format, 0, 0, 0) : 0u;
}

void Send(const Canvas& canvas, const SDL_Rect& area) {
  if (canvas.surface == nullptr) {
    kit::detail::SendWindowImage(area);
  } else {
    SDL_UpdateWindowSurfaceRects(window, &area, 1);
  }
}

// Our own image needs no locking; SDL's surface may.
bool LockCanvas(const Canvas& canvas) {
  return canvas.surface == nullptr || !SDL_MUSTLOCK(canvas.surface) ||
         SDL_LockSurface(canvas.surface) == 0;
}

void UnlockCanvas(const Canvas& canvas) {
  if (canvas.surface != nullptr && SDL_MUSTLOCK(canvas.surface)) SDL_UnlockSurface(canvas.surface);
}

void DrawPicture(SDL_Surface* picture, const Canvas& canvas, const kit::detail::PictureRect& place,
                 bool withBorders) {
  if (canvas.rows.pixels == nullptr) {
    if (withBorders) SDL_FillRect(canvas.surface, nullptr, Black(canvas));
    SDL_Rect to{place.x, place.y, place.width, place.height};
    // Surface-to-surface scaling in SDL 2 is nearest neighbour.
    SDL_BlitScaled(picture, nullptr, canvas.surface, &to);
    return;
  }
  if (!LockCanvas(canvas)) return;
  if (withBorders) kit::detail::FillOutside(canvas.rows, place, Black(canvas));
  const kit::detail::ConstPixelRows source{static_cast<const uint8_t*>(picture->pixels), picture->w,
                                           picture->h, picture->pitch};
  const bool whole = place.width % ScreenWidth == 0 && place.height % ScreenHeight == 0 &&
                     place.width / ScreenWidth == place.height / ScreenHeight;
  if (wholeFactorsOnly || whole) {
    kit::detail::ScaleNearest(source, canvas.rows, place);
  } else {
    kit::detail::ScaleSharp(source, canvas.rows, place);
  }
  UnlockCanvas(canvas);
}

bool Unscaled(const kit::detail::PictureRect& place) {
  return place.width == ScreenWidth && place.height == ScreenHeight;
}

// Where the canvas shows the kept frame unscaled, copies and sends only the
// rows of pieces where the picture differs from it; false when the whole
// picture must be drawn.
bool ShowChangedPieces(SDL_Surface* picture, const Canvas& canvas,
                       const kit::detail::PictureRect& place) {
  if (!showsKeptFrameUnscaled || !Unscaled(place) || canvas.rows.pixels == nullptr) return false;
  if (!LockCanvas(canvas)) return false;
  const kit::detail::ConstPixelRows source{static_cast<const uint8_t*>(picture->pixels), picture->w,
                                           picture->h, picture->pitch};
  const kit::detail::RowSpan rows =
      kit::detail::CopyChangedPieces(source, canvas.rows, place, changedPieces);
  UnlockCanvas(canvas);
  if (rows.top < rows.bottom) {
    Send(canvas, SDL_Rect{place.x, place.y + rows.top, place.width, rows.bottom - rows.top});
  }
  return true;
}

// Shows picture in the window; everything is sent when the borders are
// redrawn, else only the picture's rectangle, or only the rows that changed
// when picture is the back buffer and changedKnown says where.
void ShowThroughCopy(SDL_Surface* picture, bool withBorders, bool changedKnown = false) {
#ifdef __EMSCRIPTEN__
  kit::detail::MatchWindowToPage(window);
#endif
  const std::optional<Canvas> canvas = CurrentCanvas();
  if (!canvas) return;
  const kit::detail::PictureRect place = PlaceIn(canvas->width, canvas->height);
  if (canvas->fresh) {
    withBorders = true;
    showsKeptFrameUnscaled = false;
  }
  if (!withBorders && changedKnown && ShowChangedPieces(picture, *canvas, place)) return;
  DrawPicture(picture, *canvas, place, withBorders);
  showsKeptFrameUnscaled = Unscaled(place) && canvas->rows.pixels != nullptr;
  if (withBorders) {
    Send(*canvas, SDL_Rect{0, 0, canvas->width, canvas->height});
  } else {
    Send(*canvas, SDL_Rect{place.x, place.y, place.width, place.height});
  }
}

// Before the first frame: a black window.
void ShowBlack() {
#ifdef __EMSCRIPTEN__
  kit::detail::MatchWindowToPage(window);
#endif
  const std::optional<Canvas> canvas = CurrentCanvas();
  if (!canvas) return;
  if (canvas->rows.pixels != nullptr) {
    if (!LockCanvas(*canvas)) return;
    kit::detail::FillOutside(canvas->rows, kit::detail::PictureRect{}, Black(*canvas));
    UnlockCanvas(*canvas);
  } else {
    SDL_FillRect(canvas->surface, nullptr, Black(*canvas));
  }
  showsKeptFrameUnscaled = false;
  Send(*canvas, SDL_Rect{0, 0, canvas->width, canvas->height});
}

// The enlargement texture for a whole factor, made when the factor changes.
SDL_Texture* EnlargedTexture(int factor) {
  if (enlargedTexture != nullptr && enlargedFactor == factor) return enlargedTexture;
  if (enlargedTexture != nullptr) SDL_DestroyTexture(enlargedTexture);
  enlargedTexture =
      SDL_CreateTexture(glRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                        ScreenWidth * factor, ScreenHeight * factor);
  enlargedFactor = enlargedTexture != nullptr ? factor : 0;
  if (enlargedTexture != nullptr) SDL_SetTextureScaleMode(enlargedTexture, SDL_ScaleModeLinear);
  return enlargedTexture;
}

void MatchVsyncToPacing() {
  const bool wanted = choice.vsync && kit::detail::FramePacingOn();
  if (wanted == vsyncOn) return;
  if (SDL_RenderSetVSync(glRenderer, wanted ? 1 : 0) == 0) vsyncOn = wanted;
}

// Draws the frame texture into the window and presents it.
void ShowThroughOpenGl() {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(glRenderer, &width, &height) != 0) return;
  MatchVsyncToPacing();
  const kit::detail::PictureRect place = PlaceIn(width, height);
  SDL_SetRenderTarget(glRenderer, nullptr);
  SDL_SetRenderDrawColor(glRenderer, 0, 0, 0, 255);
  SDL_RenderClear(glRenderer);
  const SDL_Rect to{place.x, place.y, place.width, place.height};
  const int factor = (place.width + ScreenWidth - 1) / ScreenWidth;
  const bool whole = place.width == ScreenWidth * factor && place.height == ScreenHeight * factor;
  SDL_Texture* enlarged = nullptr;
  if (!whole && factor > 1 && !wholeFactorsOnly) enlarged = EnlargedTexture(factor);
  if (enlarged != nullptr) {
    SDL_SetTextureScaleMode(frameTexture, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(glRenderer, enlarged);
    SDL_RenderCopy(glRenderer, frameTexture, nullptr, nullptr);
    SDL_SetRenderTarget(glRenderer, nullptr);
    SDL_RenderCopy(glRenderer, enlarged, nullptr, &to);
  } else {
    // A whole factor, or smaller than the picture: one copy, shrinking smoothly.
    const bool shrinking = place.width < ScreenWidth;
    SDL_SetTextureScaleMode(frameTexture, shrinking ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopy(glRenderer, frameTexture, nullptr, &to);
  }
  SDL_RenderPresent(glRenderer);
}

// On X11, SDL 2 decides by itself whether to show a window surface through an
// OpenGL texture, opening a trial OpenGL context to decide. Under Mesa's
// software OpenGL (Xvfb, a machine without a GPU driver) it takes that path:
// measured here, 0.13 of a core in play, 140 MB at the peak and some 250 ms of
// CPU more before the first frame, against 0.05 of a core and 50 MB for the
// plain copy through X11 shared memory. The window surface is our shared
// memory path, so X11 gets the copy, unless SDL_FRAMEBUFFER_ACCELERATION says
// otherwise. Other drivers (Wayland) have only the texture path and keep it.
void ChooseWindowSurfacePath() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  }
}

double RefreshRate() {
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return 0.0;
  return mode.refresh_rate;
}

std::optional<kit::detail::PresentPath> ForcedPath() {
  return kit::detail::ForcedPresentPath(std::getenv("FERROW_PRESENT"));
}

// Asked before the display is opened (see opengl_probe.cpp).
bool hardwareOpenGl = false;

kit::detail::PresentChoice ChooseForThisDisplay() {
  kit::detail::DisplayFacts facts;
  facts.refreshHz = RefreshRate();
  if (const auto forced = ForcedPath())
    return kit::detail::ChooseForcedPresentation(*forced, facts);
  facts.hardwareOpenGl = hardwareOpenGl;
  return kit::detail::ChoosePresentation(facts);
}

bool OpenOpenGlRenderer() {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  const Uint32 flags = SDL_RENDERER_ACCELERATED | (choice.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  glRenderer = SDL_CreateRenderer(window, -1, flags);
  if (glRenderer == nullptr) return false;
  vsyncOn = choice.vsync;
  frameTexture = SDL_CreateTexture(glRenderer, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
  if (frameTexture == nullptr) {
    SDL_DestroyRenderer(glRenderer);
    glRenderer = nullptr;
    return false;
  }
  SDL_SetTextureBlendMode(frameTexture, SDL_BLENDMODE_NONE);
  return true;
}

void CloseOpenGlRenderer() {
  if (enlargedTexture != nullptr) SDL_DestroyTexture(enlargedTexture);
  if (frameTexture != nullptr) SDL_DestroyTexture(frameTexture);
  if (glRenderer != nullptr) SDL_DestroyRenderer(glRenderer);
  enlargedTexture = nullptr;
  enlargedFactor = 0;
  frameTexture = nullptr;
  glRenderer = nullptr;
}

}  // namespace

namespace kit::detail {

SDL_Window* Window() { return window; }

void AskDisplayBeforeOpening() { hardwareOpenGl = !ForcedPath() && DisplayHasHardwareOpenGl(); }

const PresentChoice& CurrentPresentChoice() { return choice; }

bool OpenPresentation(const char* title, bool windowed) {
  choice = ChooseForThisDisplay();
#ifdef __EMSCRIPTEN__
  // The page sizes the window: see MatchWindowToPage.
  Uint32 flags = SDL_WINDOW_SHOWN;
#else
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
#endif
  if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (choice.path == PresentPath::OpenGl) flags |= SDL_WINDOW_OPENGL;
  window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth,
                            ScreenHeight, flags);
  if (window == nullptr) return false;
  if (choice.path == PresentPath::OpenGl && !OpenOpenGlRenderer()) {
    // No OpenGL after all: the copy works on any window.
    choice = PresentChoice{};
  }
  if (choice.path == PresentPath::SharedMemory) {
    ChooseWindowSurfacePath();
    if (!OpenWindowImage(window) && SDL_GetWindowSurface(window) == nullptr) {
      ClosePresentation();
      return false;
    }
  }
  UseFramePacer(choice.pacer);
  // Smaller than a quarter of the picture, nothing can be made out.
  SDL_SetWindowMinimumSize(window, ScreenWidth / 4, ScreenHeight / 4);
  MatchCursorToWindowMode();
  lastSurface = LastSurface{};
  showsKeptFrameUnscaled = false;
  haveFrame = false;
  pageShowsFrames = false;
  SpoilBorders();
  return true;
}

void ClosePresentation() {
  CloseOpenGlRenderer();
  CloseWindowImage();
  if (window != nullptr) {
    SDL_DestroyWindow(window);
    SDL_ShowCursor(SDL_ENABLE);
  }
  window = nullptr;
  lastSurface = LastSurface{};
  showsKeptFrameUnscaled = false;
  haveFrame = false;
  choice = PresentChoice{};
  UseFramePacer(FramePacer::Clock);
}

void SetPresentationTitle(const char* title) {
  if (window != nullptr) SDL_SetWindowTitle(window, title);
}

void PresentBackBuffer() {
  SDL_RenderFlush(RendererForSetup());
  if (window == nullptr) return;
  SDL_Surface* picture = BackBuffer();
  if (glRenderer != nullptr) {
    SDL_UpdateTexture(frameTexture, nullptr, picture->pixels, picture->pitch);
    haveFrame = true;
    ShowThroughOpenGl();
    return;
  }
  // Straight from the back buffer, which then becomes the frame kept for
  // showing again, without a copy.
  const bool changedKnown = PiecesChangedSinceKeptFrame(changedPieces);
#ifdef __EMSCRIPTEN__
  // The page scales the picture on the GPU where it can, from the rows that
  // changed since the frame it holds.
  const kit::detail::RowSpan rows =
      changedKnown ? ChangedRows(changedPieces) : kit::detail::RowSpan{0, picture->h};
  if (kit::detail::ShowOnPage(picture->pixels, picture->pitch, rows.top, rows.bottom,
                              wholeFactorsOnly)) {
    TakeBordersSpoiled();
    KeepPresentedFrame();
    haveFrame = true;
    pageShowsFrames = true;
    return;
  }
  pageShowsFrames = false;
#endif
  ShowThroughCopy(picture, TakeBordersSpoiled(), changedKnown);
  KeepPresentedFrame();
  haveFrame = true;
}

void PresentLastFrameAgain() {
  if (window == nullptr) return;
  // The page keeps its own picture, and draws it again at a new size itself.
  if (pageShowsFrames) return;
  if (glRenderer != nullptr) {
    if (!haveFrame) {
      SDL_SetRenderDrawColor(glRenderer, 0, 0, 0, 255);
      SDL_RenderClear(glRenderer);
      SDL_RenderPresent(glRenderer);
      return;
    }
    ShowThroughOpenGl();
    return;
  }
  TakeBordersSpoiled();
  SDL_Surface* kept = KeptFrame();
  if (!haveFrame || kept == nullptr) {
    ShowBlack();
    return;
  }
  ShowThroughCopy(kept, true);
}

}  // namespace kit::detail

namespace kit {

void SetPixelPerfect(bool on) { wholeFactorsOnly = on; }

int64_t PresentedFrameCount() { return presentedFrames; }

void SetFrameWatcher(std::function<void(int64_t frame)> watcher) {
  frameWatcher = std::move(watcher);
}

}  // namespace kit

int ScreenFlip() {
  if (kit::detail::RendererForSetup() == nullptr) return -1;
#ifdef __EMSCRIPTEN__
  // With or without a window: under node a run plays headless, and the
  // page gives no hook there, so nothing waits.
  if (presentedFrames == 0) {
    kit::detail::WaitForPlayersGo();
    // The frames are paced from the player's click on.
    kit::detail::RestartFrameClock();
  }
#endif
  if (frameWatcher) frameWatcher(presentedFrames + 1);
  kit::detail::PresentBackBuffer();
  ++presentedFrames;
  kit::detail::WaitForNextFrame();
  return 0;
}
