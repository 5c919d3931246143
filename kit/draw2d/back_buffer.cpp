// The back buffer that every drawing call draws into, and the start-up and
// shutdown of 2-D drawing.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "kit/draw2d/draw2d_internal.h"

namespace {

SDL_Surface* backBuffer = nullptr;
SDL_Renderer* renderer = nullptr;

bool MakeBackBuffer() {
  backBuffer =
      SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (backBuffer == nullptr) return false;
  SDL_SetSurfaceBlendMode(backBuffer, SDL_BLENDMODE_NONE);
  renderer = SDL_CreateSoftwareRenderer(backBuffer);
  if (renderer == nullptr) return false;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  return true;
}

void ReleaseBackBuffer() {
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (backBuffer != nullptr) SDL_FreeSurface(backBuffer);
  renderer = nullptr;
  backBuffer = nullptr;
}

}  // namespace

namespace kit::detail {

SDL_Renderer* Renderer() { return renderer; }
SDL_Surface* BackBuffer() { return backBuffer; }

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
