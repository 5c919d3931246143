// What showing one frame costs on each way of presenting, in one run on the
// display given by DISPLAY: the kit started full screen through OpenGL, then
// through X shared memory, and ScreenFlip timed over a few hundred frames of a
// changing picture with pacing off (no vsync wait, no clock). Prints one line
// a path: wall and CPU milliseconds per frame (CPU of the whole process, the
// OpenGL driver's threads included) and, given the X server's process id,
// the X server's CPU milliseconds per frame as well.
//   ferrow_present_paths [FRAMES [X_SERVER_PID]]
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "kit/kit.h"
#include "kit/kit_control.h"

namespace {

int64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// CPU time of another process in milliseconds (user and system), or -1.
double ProcessCpuMs(int pid) {
  if (pid <= 0) return -1.0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1.0;
  // Fields after the command name, which ends with the last ')'.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0.0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14 || index == 15) ticks += std::stod(field);
    if (index == 15) break;
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool Measure(const char* path, int frames, int serverPid) {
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
  const double server0 = ProcessCpuMs(serverPid);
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
  const double server = ProcessCpuMs(serverPid) - server0;
  std::printf("%-4s present: %.2f ms wall, %.2f ms CPU per frame", path, wall / 1e6 / frames,
              cpu / 1e6 / frames);
  if (serverPid > 0) std::printf(", X server %.2f ms CPU per frame", server / frames);
  std::printf(" (%d frames)\n", frames);
  DxLib_End();
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  const int serverPid = argc > 2 ? std::atoi(argv[2]) : 0;
  if (frames <= 0) return 2;
  bool ok = true;
  for (const char* path : {"gl", "shm"}) ok = Measure(path, frames, serverPid) && ok;
  return ok ? 0 : 1;
}
