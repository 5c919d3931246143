// The back buffer that every drawing call draws into, and the start-up and
// shutdown of 2-D drawing.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "kit/draw2d/draw2d_internal.h"
#include "kit/draw2d/drawn_pieces.h"

namespace {

SDL_Surface* backBuffer = nullptr;
SDL_Renderer* renderer = nullptr;
// The last presented frame. Presenting hands the back buffer's pixels over to
// it, and the back buffer draws on in the kept frame's old pixels, which are
// brought up to date only when something reads or draws before a clear: the
// game clears every frame, so the frame is never copied.
SDL_Surface* keptFrame = nullptr;
bool backBufferBehind = false;
// Where each of the two frames was drawn on since its last clear; they change
// places with the pixels.
kit::detail::DrawnPieces backBufferDrawn;
kit::detail::DrawnPieces keptFrameDrawn;

constexpr Uint32 OpaqueBlack = 0xFF000000u;
static_assert(ScreenWidth <= kit::detail::DrawnPieceWidth * 64, "a row's pieces fit in 64 bits");

SDL_Surface* MakeFrameSurface() {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface != nullptr) SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
  return surface;
}

bool MakeBackBuffer() {
  backBuffer = MakeFrameSurface();
  keptFrame = MakeFrameSurface();
  if (backBuffer == nullptr || keptFrame == nullptr) return false;
  renderer = SDL_CreateSoftwareRenderer(backBuffer);
  if (renderer == nullptr) return false;
  backBufferDrawn = kit::detail::UnknownPieces(ScreenWidth, ScreenHeight);
  keptFrameDrawn = kit::detail::UnknownPieces(ScreenWidth, ScreenHeight);
  kit::detail::ClearDrawnPieces(backBufferDrawn, static_cast<Uint8*>(backBuffer->pixels),
                                backBuffer->pitch, OpaqueBlack);
  kit::detail::ClearDrawnPieces(keptFrameDrawn, static_cast<Uint8*>(keptFrame->pixels),
                                keptFrame->pitch, OpaqueBlack);
  backBufferBehind = false;
  return true;
}

void ReleaseBackBuffer() {
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (backBuffer != nullptr) SDL_FreeSurface(backBuffer);
  if (keptFrame != nullptr) SDL_FreeSurface(keptFrame);
  renderer = nullptr;
  backBuffer = nullptr;
  keptFrame = nullptr;
  backBufferBehind = false;
}

void CatchUpBackBuffer() {
  if (!backBufferBehind) return;
  backBufferBehind = false;
  // Both surfaces were made alike, so their rows lie alike.
  std::memcpy(backBuffer->pixels, keptFrame->pixels,
              static_cast<size_t>(backBuffer->pitch) * static_cast<size_t>(backBuffer->h));
  backBufferDrawn = keptFrameDrawn;
}

bool DrawingIntoBackBuffer() {
  return renderer != nullptr && kit::detail::CurrentDrawScreen() == DX_SCREEN_BACK;
}

}  // namespace

namespace kit::detail {

SDL_Renderer* Renderer() {
  CatchUpBackBuffer();
  if (DrawingIntoBackBuffer()) MarkAllDrawn(backBufferDrawn);
  return renderer;
}

SDL_Renderer* RendererWithin(const SDL_Rect& area) {
  CatchUpBackBuffer();
  if (DrawingIntoBackBuffer()) MarkDrawnArea(backBufferDrawn, area.x, area.y, area.w, area.h);
  return renderer;
}

SDL_Renderer* RendererForSetup() {
  CatchUpBackBuffer();
  return renderer;
}

void MarkBackBufferRowDrawn(int y, int from, int to) { MarkDrawnRow(backBufferDrawn, y, from, to); }

SDL_Surface* BackBuffer() {
  CatchUpBackBuffer();
  return backBuffer;
}

bool FillBackBuffer(Uint32 argb) {
  if (backBuffer == nullptr) return false;
  SDL_RenderFlush(renderer);
  // Whatever the renderer still holds was drawn before the fill; the pixels
  // are all replaced, so a back buffer behind needs no catching up. Its record
  // of drawn pieces is that of the pixels it holds.
  backBufferBehind = false;
  ClearDrawnPieces(backBufferDrawn, static_cast<Uint8*>(backBuffer->pixels), backBuffer->pitch,
                   argb);
  return true;
}

SDL_Surface* KeepPresentedFrame() {
  if (backBuffer == nullptr) return nullptr;
  SDL_RenderFlush(renderer);
  CatchUpBackBuffer();
  std::swap(backBuffer->pixels, keptFrame->pixels);
  std::swap(backBufferDrawn, keptFrameDrawn);
  backBufferBehind = true;
  return keptFrame;
}

SDL_Surface* KeptFrame() { return keptFrame; }

bool PiecesChangedSinceKeptFrame(std::vector<uint64_t>& rows) {
  if (backBuffer == nullptr) return false;
  CatchUpBackBuffer();
  // Outside what each drew on since its clear, both hold their clear colour.
  if (!backBufferDrawn.clearColourKnown || !keptFrameDrawn.clearColourKnown ||
      backBufferDrawn.clearColour != keptFrameDrawn.clearColour) {
    return false;
  }
  rows.resize(backBufferDrawn.rows.size());
  for (size_t y = 0; y < rows.size(); ++y)
    rows[y] = backBufferDrawn.rows[y] | keptFrameDrawn.rows[y];
  return true;
}

bool StartDrawing2d() {
  if (!MakeBackBuffer()) {
    ReleaseBackBuffer();
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  ResetDrawState();
  SetCurrentDrawScreen(DX_SCREEN_BACK);
  OpenFont();
  return true;
}

void StopDrawing2d() {
  CloseFont();
  ReleaseAllImages();
  ReleaseBackBuffer();
  IMG_Quit();
}

}  // namespace kit::detail
