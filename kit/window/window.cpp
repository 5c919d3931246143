// Start-up, shutdown and the message pump.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/core.h"
#include "kit/kit_control.h"
#include "kit/window/display_mode.h"

namespace {

struct ProgramState {
  bool windowed = true;
  std::string title = "Ferrow";
  kit::StartOptions options;
  bool started = false;
  bool closing = false;
  bool paused = false;  // the window is minimised or has lost the focus
  SDL_Surface* backBuffer = nullptr;
  SDL_Renderer* renderer = nullptr;
};

ProgramState program;

// SDL's own drivers that have no display to show a window on.
bool VideoDriverIsHeadless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "offscreen") == 0;
}

// Video when a display is there. A driver that was asked for by name and
// cannot start is a failure; no display at all means running headless.
bool StartVideo(bool& headless) {
  if (program.options.headless) {
    headless = true;
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    headless = true;
    return requested == nullptr || requested[0] == '\0';
  }
  headless = VideoDriverIsHeadless();
  return true;
}

bool MakeBackBuffer() {
  program.backBuffer =
      SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (program.backBuffer == nullptr) return false;
  SDL_SetSurfaceBlendMode(program.backBuffer, SDL_BLENDMODE_NONE);
  program.renderer = SDL_CreateSoftwareRenderer(program.backBuffer);
  if (program.renderer == nullptr) return false;
  SDL_SetRenderDrawColor(program.renderer, 0, 0, 0, 255);
  SDL_RenderClear(program.renderer);
  return true;
}

void ReleaseBackBuffer() {
  if (program.renderer != nullptr) SDL_DestroyRenderer(program.renderer);
  if (program.backBuffer != nullptr) SDL_FreeSurface(program.backBuffer);
  program.renderer = nullptr;
  program.backBuffer = nullptr;
}

// Tracks whether the window can be seen, so that the game stands still while it cannot.
void NoteWindowEvent(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      program.paused = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_SHOWN:
      program.paused = false;
      break;
    default:
      break;
  }
}

bool ReadCloseRequested() {
  if (kit::detail::ActiveInputSource().ReadCloseRequested()) program.closing = true;
  return program.closing;
}

void RouteEvent(const SDL_Event& event) {
  NoteWindowEvent(event);
  // The full-screen keys are the kit's own: the game's input never sees them.
  if (kit::detail::HandleDisplayEvent(event)) return;
  kit::detail::HandleInputEvent(event);
}

void PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) RouteEvent(event);
}

}  // namespace

namespace kit::detail {

SDL_Renderer* Renderer() { return program.renderer; }
SDL_Surface* BackBuffer() { return program.backBuffer; }

}  // namespace kit::detail

namespace kit {

void SetStartOptions(const StartOptions& options) { program.options = options; }

}  // namespace kit

int ChangeWindowMode(int windowed) {
  program.windowed = windowed != FALSE;
  return 0;
}

int SetMainWindowText(const char* text) {
  if (text == nullptr) return -1;
  program.title = text;
  if (program.started) kit::detail::SetPresentationTitle(text);
  return 0;
}

int DxLib_Init() {
  if (program.started) return 0;
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return -1;
  bool headless = false;
  if (!StartVideo(headless)) {
    SDL_Quit();
    return -1;
  }
  if (!headless && !kit::detail::OpenPresentation(program.title.c_str(), program.windowed)) {
    SDL_Quit();
    return -1;
  }
  if (!MakeBackBuffer()) {
    ReleaseBackBuffer();
    kit::detail::ClosePresentation();
    SDL_Quit();
    return -1;
  }
  IMG_Init(IMG_INIT_PNG);
  program.started = true;
  program.closing = false;
  program.paused = false;
  kit::detail::ResetDrawState();
  kit::detail::SetCurrentDrawScreen(DX_SCREEN_BACK);
  kit::detail::OpenFont();
  kit::detail::SeedRandomFromClockUnlessSet();
  kit::detail::StartSound(program.options.silent);
  kit::detail::StartInput();
  kit::detail::ResetCamera();
  kit::detail::RestartFrameClock();
  return 0;
}

int DxLib_End() {
  if (!program.started) return -1;
  kit::detail::StopInput();
  kit::detail::StopSound();
  kit::detail::ReleaseAllModels();
  kit::detail::CloseFont();
  kit::detail::ReleaseAllImages();
  ReleaseBackBuffer();
  kit::detail::ClosePresentation();
  IMG_Quit();
  SDL_Quit();
  program.started = false;
  return 0;
}

int ProcessMessage() {
  if (program.closing) return -1;
  if (!program.started) return ReadCloseRequested() ? -1 : 0;
  PumpEvents();
  // While the window is minimised or in the background the game waits here.
  while (program.paused && kit::detail::Window() != nullptr && !ReadCloseRequested()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100) != 0) RouteEvent(event);
    if (!program.paused) kit::detail::RestartFrameClock();
  }
  return ReadCloseRequested() ? -1 : 0;
}
