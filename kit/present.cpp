// Showing the back buffer in the window: a plain copy to the window's surface.
#include "kit/core.h"

namespace {

SDL_Window* window = nullptr;

}  // namespace

namespace kit::detail {

SDL_Window* Window() { return window; }

bool OpenPresentation(const char* title, bool windowed) {
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth,
                            ScreenHeight, flags);
  if (window == nullptr) return false;
  if (SDL_GetWindowSurface(window) == nullptr) {
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
  }
  return true;
}

void ClosePresentation() {
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
}

void SetPresentationTitle(const char* title) {
  if (window != nullptr) SDL_SetWindowTitle(window, title);
}

void PresentBackBuffer() {
  SDL_RenderFlush(Renderer());
  if (window == nullptr) return;
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return;
  // A window larger than the picture (full screen) shows it centred.
  SDL_Rect place{(target->w - ScreenWidth) / 2, (target->h - ScreenHeight) / 2, ScreenWidth,
                 ScreenHeight};
  if (target->w != ScreenWidth || target->h != ScreenHeight) {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  }
  SDL_BlitSurface(BackBuffer(), nullptr, target, &place);
  SDL_UpdateWindowSurface(window);
}

}  // namespace kit::detail
