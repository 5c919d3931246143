#include "kit/window/display_mode.h"

#include "kit/window/window_internal.h"

namespace kit::detail {
namespace {

bool bordersSpoiled = true;

bool InFullscreen(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void ToggleFullscreen() {
  SDL_Window* window = Window();
  if (window == nullptr) return;
  const Uint32 mode = InFullscreen(window) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window, mode);
  MatchCursorToWindowMode();
  SpoilBorders();
}

}  // namespace

bool IsFullscreenKey(const SDL_KeyboardEvent& key) {
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_F11:
      return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return (key.keysym.mod & KMOD_ALT) != 0;
    default:
      return false;
  }
}

bool HandleDisplayEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      if (!IsFullscreenKey(event.key)) return false;
      // A held key repeats: only its first press switches.
      if (event.key.repeat == 0) ToggleFullscreen();
      return true;
    case SDL_WINDOWEVENT:
      // The window manager may have switched the mode itself, and any change
      // of size, exposure or mode can leave stale pixels around the picture.
      if (Window() != nullptr) MatchCursorToWindowMode();
      SpoilBorders();
      return false;
    default:
      return false;
  }
}

void MatchCursorToWindowMode() {
  SDL_Window* window = Window();
  if (window == nullptr) return;
  SDL_ShowCursor(InFullscreen(window) ? SDL_DISABLE : SDL_ENABLE);
}

bool TakeBordersSpoiled() {
  const bool spoiled = bordersSpoiled;
  bordersSpoiled = false;
  return spoiled;
}

void SpoilBorders() { bordersSpoiled = true; }

}  // namespace kit::detail
