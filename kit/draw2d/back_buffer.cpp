// The back buffer that every drawing call draws into, and the start-up and
// shutdown of 2-D drawing.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "kit/draw2d/draw2d_internal.h"

namespace {

SDL_Surface* backBuffer = nullptr;
SDL_Renderer* renderer = nullptr;
// The last presented frame. Presenting hands the back buffer's pixels over to
// it, and the back buffer draws on in the kept frame's old pixels, which are
// brought up to date only when something reads or draws before a clear: the
// game clears every frame, so the frame is never copied.
SDL_Surface* keptFrame = nullptr;
bool backBufferBehind = false;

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
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderFlush(renderer);
  SDL_FillRect(keptFrame, nullptr, SDL_MapRGBA(keptFrame->format, 0, 0, 0, 255));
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
}

}  // namespace

namespace kit::detail {

SDL_Renderer* Renderer() {
  CatchUpBackBuffer();
  return renderer;
}

SDL_Surface* BackBuffer() {
  CatchUpBackBuffer();
  return backBuffer;
}

bool FillBackBuffer(Uint32 argb) {
  if (backBuffer == nullptr) return false;
  // Whatever the renderer still holds was drawn before the fill; the pixels
  // are all replaced, so a back buffer behind needs no catching up.
  SDL_RenderFlush(renderer);
  backBufferBehind = false;
  auto* row = static_cast<Uint8*>(backBuffer->pixels);
  for (int y = 0; y < backBuffer->h; ++y, row += backBuffer->pitch) {
    std::fill_n(reinterpret_cast<Uint32*>(row), backBuffer->w, argb);
  }
  return true;
}

SDL_Surface* KeepPresentedFrame() {
  if (backBuffer == nullptr) return nullptr;
  SDL_RenderFlush(renderer);
  CatchUpBackBuffer();
  std::swap(backBuffer->pixels, keptFrame->pixels);
  backBufferBehind = true;
  return keptFrame;
}

SDL_Surface* KeptFrame() { return keptFrame; }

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
