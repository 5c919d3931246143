// The kit as a whole: DxLib_Init and DxLib_End start and stop each part in
// turn, and ProcessMessage runs the message pump between frames.
#include <SDL2/SDL.h>

#include <cstdio>

#include "kit/core/core_internal.h"
#include "kit/draw2d/draw2d_internal.h"
#include "kit/draw3d/draw3d_internal.h"
#include "kit/input/input_internal.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/preload_internal.h"
#include "kit/sound/sound_internal.h"
#include "kit/window/window_internal.h"

namespace {

struct ProgramState {
  kit::StartOptions options;
  bool started = false;
  bool closing = false;
};

ProgramState program;

// One line on stderr: the program ends with -1 and should not end silently.
void ReportStartFailure(const char* what) {
  std::fprintf(stderr, "cannot start the game kit: %s: %s\n", what, SDL_GetError());
}

bool ReadCloseRequested() {
  if (kit::detail::ActiveInputSource().ReadCloseRequested()) program.closing = true;
  return program.closing;
}

}  // namespace

namespace kit {

void SetStartOptions(const StartOptions& options) { program.options = options; }

}  // namespace kit

int DxLib_Init() {
  if (program.started) return 0;
  // Every hint goes before SDL starts a thread of its own (the mixer's is the
  // first): SDL's threads read the hint list, which SDL does not lock. SDL's
  // timers are not asked for, as their subsystem starts a thread at once and
  // the kit keeps its own clock.
  kit::detail::SetInputHints();
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    ReportStartFailure("SDL's events");
    return -1;
  }
  // The window reports its own failures: they are the player's to mend.
  if (!kit::detail::StartWindow(program.options.headless)) {
    SDL_Quit();
    return -1;
  }
  if (!kit::detail::StartDrawing2d()) {
    ReportStartFailure("the back buffer");
    kit::detail::StopWindow();
    SDL_Quit();
    return -1;
  }
  program.started = true;
  program.closing = false;
  kit::detail::SeedRandomFromClockUnlessSet();
  // The pads' subsystem adds entries to SDL's hint list, which the mixer's
  // thread reads without a lock: it starts before that thread and stops
  // after it.
  kit::detail::StartInput();
  kit::detail::StartSound(program.options.silent);
  kit::detail::StartDrawing3d();
  kit::detail::RestartFrameClock();
  return 0;
}

int DxLib_End() {
  // Files may be loading ahead for a kit that never started.
  kit::detail::StopPreloading();
  if (!program.started) return -1;
  kit::detail::StopSound();
  kit::detail::StopInput();
  kit::detail::StopDrawing3d();
  kit::detail::StopDrawing2d();
  kit::detail::StopWindow();
  SDL_Quit();
  program.started = false;
  return 0;
}

int ProcessMessage() {
  if (program.closing) return -1;
  if (!program.started) return ReadCloseRequested() ? -1 : 0;
  kit::detail::PumpEvents();
  kit::detail::CheckPageSettings();
  // While the window is minimised or in the background the game waits here.
  while (kit::detail::WindowHidden() && !ReadCloseRequested()) {
    kit::detail::WaitForWindowEvent(100);
    if (!kit::detail::WindowHidden()) kit::detail::RestartFrameClock();
  }
  return ReadCloseRequested() ? -1 : 0;
}
