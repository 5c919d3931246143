// The window: its mode and title, its start-up and shutdown, and the events it receives.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/input/input_internal.h"
#include "kit/sound/sound_internal.h"
#include "kit/window/display_mode.h"
#include "kit/window/window_internal.h"
#include "kit/window/x11_image.h"

namespace {

struct WindowState {
  bool windowed = true;
  std::string title = "Ferrow";
  bool paused = false;  // the window is minimised or has lost the focus
};

WindowState windowState;

// SDL's own drivers that have no display to show a window on.
bool VideoDriverIsHeadless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "offscreen") == 0;
}

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void ReportNoDisplay(const std::string& why) {
  std::fprintf(stderr, "no display: %s\n", why.c_str());
}

// Video on a display, or headless when asked: by the caller (tests, tools, a
// replay without a display) or by FERROW_HEADLESS=1. The kit never chooses it
// by itself, so a player without a display learns so at once.
bool StartVideo(bool headlessAsked, bool& headless) {
  headless = headlessAsked || EnvironmentSet("FERROW_HEADLESS");
  if (headless) return true;
#ifndef __EMSCRIPTEN__  // a browser page is its own display
  // Unless a driver is named, no display variable means no display: asking
  // SDL would try Wayland, which prints lines of its own, and end on its
  // off-screen driver.
  if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY") &&
      !EnvironmentSet("SDL_VIDEODRIVER")) {
    ReportNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set, so no window can be opened");
    return false;
  }
#endif
  kit::detail::AskDisplayBeforeOpening();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (!EnvironmentSet("DISPLAY") && !EnvironmentSet("WAYLAND_DISPLAY")) {
      ReportNoDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set, so no window can be opened");
    } else {
      ReportNoDisplay(std::string("cannot open a window (") + SDL_GetError() + ")");
    }
    return false;
  }
  if (VideoDriverIsHeadless()) {
    ReportNoDisplay(std::string("the video driver '") + SDL_GetCurrentVideoDriver() +
                    "' shows no window (set FERROW_HEADLESS=1 to run without one)");
    return false;
  }
  return true;
}

// Tracks whether the window can be seen, so that the game stands still while it cannot.
void NoteWindowEvent(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      windowState.paused = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_SHOWN:
      windowState.paused = false;
      break;
    default:
      break;
  }
}

void RouteEvent(const SDL_Event& event) {
  if (event.type == SDL_SYSWMEVENT) {
    kit::detail::NoteWindowImageEvent(event);
    return;
  }
  NoteWindowEvent(event);
  // The full-screen keys and M (sound off and on) are the kit's own: the
  // game's input never sees them.
  if (kit::detail::HandleDisplayEvent(event)) return;
  if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
      kit::detail::HandleSoundKey(event.key))
    return;
  kit::detail::HandleInputEvent(event);
}

// Whatever uncovered or resized the window, it shows its last frame again
// at once: the game may be holding a picture or paused for a long while.
void RepaintIfAsked() {
  if (kit::detail::TakeRepaintRequested()) kit::detail::PresentLastFrameAgain();
}

}  // namespace

namespace kit::detail {

bool StartWindow(bool headlessAsked) {
  bool headless = false;
  if (!StartVideo(headlessAsked, headless)) return false;
  if (!headless && !OpenPresentation(windowState.title.c_str(), windowState.windowed)) {
    ReportNoDisplay(std::string("cannot open a window (") + SDL_GetError() + ")");
    return false;
  }
  windowState.paused = false;
  return true;
}

void StopWindow() { ClosePresentation(); }

void PumpEvents() {
  // One pump a frame: SDL_PollEvent would ask the display server and the pads
  // again before handing over each event.
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    RouteEvent(event);
  }
  RepaintIfAsked();
}

bool WindowHidden() { return windowState.paused && Window() != nullptr; }

void WaitForWindowEvent(int milliseconds) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, milliseconds) != 0) RouteEvent(event);
  RepaintIfAsked();
}

}  // namespace kit::detail

int ChangeWindowMode(int windowed) {
  windowState.windowed = windowed != FALSE;
  return 0;
}

int SetMainWindowText(const char* text) {
  if (text == nullptr) return -1;
  windowState.title = text;
  // Before start-up, and when headless, there is no window to retitle yet.
  kit::detail::SetPresentationTitle(text);
  return 0;
}
