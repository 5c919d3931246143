// What showing one frame costs on each way of presenting, in one run on the
// display given by DISPLAY: the kit started full screen through OpenGL, then
// through X shared memory, and ScreenFlip timed over a few hundred frames of a
// changing picture with pacing off (no vsync wait, no clock). Prints one line
// a path: wall and CPU milliseconds per frame (CPU of the whole process, the
// OpenGL driver's threads included; the X server's share is not counted).
//   ferrow_present_paths [FRAMES]
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "kit/kit.h"
#include "kit/kit_control.h"

namespace {

int64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

bool Measure(const char* path, int frames) {
  setenv("FERROW_PRESENT", path, 1);
  kit::StartOptions options;
  options.silent = true;
  kit::SetStartOptions(options);
  kit::SetFramePacing(false);
  ChangeWindowMode(FALSE);
  if (DxLib_Init() != 0) return false;
  SetDrawScreen(DX_SCREEN_BACK);
  // Let the window reach full screen before timing.
  for (int i = 0; i < 30; ++i) {
    ProcessMessage();
    ScreenFlip();
  }
  int64_t wall = 0;
  int64_t cpu = 0;
  for (int frame = 0; frame < frames; ++frame) {
    ProcessMessage();
    ClearDrawScreen();
    DrawBox(frame % 600, 40, frame % 600 + 40, 440, GetColor(255, 200, 40), TRUE);
    const int64_t wall0 = Nanoseconds(CLOCK_MONOTONIC);
    const int64_t cpu0 = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    ScreenFlip();
    cpu += Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    wall += Nanoseconds(CLOCK_MONOTONIC) - wall0;
  }
  std::printf("%-4s present: %.2f ms wall, %.2f ms CPU per frame (%d frames)\n", path,
              wall / 1e6 / frames, cpu / 1e6 / frames, frames);
  DxLib_End();
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  if (frames <= 0) return 2;
  bool ok = true;
  for (const char* path : {"gl", "shm"}) ok = Measure(path, frames) && ok;
  return ok ? 0 : 1;
}
