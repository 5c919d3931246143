#include "kit/window/display_mode.h"

#include "kit/window/window_internal.h"

namespace kit::detail {
namespace {

bool bordersSpoiled = true;
bool repaintRequested = false;

bool WindowNeedsRepaint(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      return true;
    default:
      return false;
  }
}

bool InFullscreen(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void ToggleFullscreen() {
#ifdef __EMSCRIPTEN__
  // In a browser the page goes full screen, and scales the picture itself.
  TogglePageFullscreen();
  return;
#endif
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
      if (WindowNeedsRepaint(event.window.event)) repaintRequested = true;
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

bool TakeRepaintRequested() {
  const bool requested = repaintRequested;
  repaintRequested = false;
  return requested;
}

}  // namespace kit::detail
