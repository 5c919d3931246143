// Whole-process measurements of the game, through the same RunGame as the
// program, with a scripted player in place of the devices:
//
//   ferrow_run_probe first-frame   prints the wall clock (ns since the epoch)
//                                  and the CPU time the process has used at
//                                  the first presented frame, then exits
//   ferrow_run_probe loading       prints what LoadResources and SetupAudio
//                                  cost in CPU time and resident memory
//   ferrow_run_probe logo-gap      skips the logo after a few frames and
//                                  prints the CPU time from the last logo
//                                  frame to the first title frame: loading,
//                                  sounds and music, the title's own assets
//   ferrow_run_probe run FRAMES    plays FRAMES frames unpaced from a fixed
//                                  seed and prints the peak resident memory
//
// "whole" after a mode decodes the music whole at loading, as the kit once
// did, for the figure beside today's.
//
// Run it from the game directory; FERROW_HEADLESS=1 runs it without a window.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "audio/audio_setup.h"
#include "enemies/progress.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/ship.h"
#include "shell/game.h"
#include "shell/resources.h"
#include "testsupport/scripted_input.h"

namespace {

int64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A line of /proc/self/status in kB, e.g. "VmRSS" or "VmHWM".
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
      return std::strtol(line.c_str() + length + 1, nullptr, 10);
    }
  }
  return -1;
}

int FirstFrame() {
  testsupport::ScriptedInput input;
  input.padConnected = false;
  input.eachFrame = [](testsupport::ScriptedInput&) {
    if (kit::PresentedFrameCount() >= 1) {
      std::printf("first_frame_ns=%lld first_frame_cpu_ms=%.1f\n",
                  static_cast<long long>(Nanoseconds(CLOCK_REALTIME)),
                  Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) / 1e6);
      std::fflush(stdout);
      _exit(0);
    }
  };
  kit::SetInputSource(&input);
  return RunGame();
}

int LogoGap() {
  testsupport::ScriptedInput input;
  input.padConnected = false;
  int64_t seenFrames = 0;
  double lastLogoCpuMs = 0.0;
  input.eachFrame = [&](testsupport::ScriptedInput& in) {
    const int64_t frames = kit::PresentedFrameCount();
    if (frames == seenFrames) return;
    seenFrames = frames;
    const double cpuMs = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) / 1e6;
    // No key for the first frames arms the logo's skip; then one skips it.
    if (frames == 3) {
      lastLogoCpuMs = cpuMs;
      in.anyKey = 1;
    } else if (frames > 3) {
      std::printf("logo_to_title_cpu_ms=%.1f\n", cpuMs - lastLogoCpuMs);
      std::fflush(stdout);
      _exit(0);
    }
  };
  kit::SetInputSource(&input);
  return RunGame();
}

int Loading() {
  kit::StartOptions options;
  options.headless = true;
  kit::SetStartOptions(options);
  if (DxLib_Init() != 0) return 1;
  SetDrawScreen(DX_SCREEN_BACK);
  const long rssBefore = StatusKilobytes("VmRSS");
  const int64_t cpu0 = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  const int64_t wall0 = Nanoseconds(CLOCK_MONOTONIC);
  LoadResources();
  const int64_t cpu1 = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  const int64_t wall1 = Nanoseconds(CLOCK_MONOTONIC);
  const long rssAfterImages = StatusKilobytes("VmRSS");
  SetupAudio();
  const int64_t cpu2 = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
  const int64_t wall2 = Nanoseconds(CLOCK_MONOTONIC);
  const long rssAfterAudio = StatusKilobytes("VmRSS");
  std::printf("load_resources_cpu_ms=%.2f load_resources_wall_ms=%.2f load_resources_rss_mb=%.2f\n",
              (cpu1 - cpu0) / 1e6, (wall1 - wall0) / 1e6, (rssAfterImages - rssBefore) / 1024.0);
  std::printf("setup_audio_cpu_ms=%.2f setup_audio_wall_ms=%.2f setup_audio_rss_mb=%.2f\n",
              (cpu2 - cpu1) / 1e6, (wall2 - wall1) / 1e6,
              (rssAfterAudio - rssAfterImages) / 1024.0);
  DxLib_End();
  return 0;
}

// Fires all round, weaves about the screen, and presses a key now and then so
// that the start screen lets each new run begin.
void PlayFrame(testsupport::ScriptedInput& input, int64_t frame, int64_t lastFrame) {
  std::memset(input.keys, 0, sizeof input.keys);
  input.anyKey = (frame / 5) % 2;
  const int aim = static_cast<int>(frame / 40) % 4;
  const int aimKeys[] = {KEY_INPUT_UP, KEY_INPUT_RIGHT, KEY_INPUT_DOWN, KEY_INPUT_LEFT};
  input.keys[aimKeys[aim]] = 1;
  const int move = static_cast<int>(frame / 25) % 4;
  const int moveKeys[] = {KEY_INPUT_W, KEY_INPUT_D, KEY_INPUT_S, KEY_INPUT_A};
  input.keys[moveKeys[move]] = 1;
  input.closeRequested = frame >= lastFrame;
}

int Run(int64_t frames) {
  testsupport::ScriptedInput input;
  input.padConnected = false;
  int64_t frame = 0;
  input.eachFrame = [&](testsupport::ScriptedInput& in) { PlayFrame(in, frame++, frames); };
  kit::SetInputSource(&input);
  kit::SetFramePacing(false);
  SRand(2024);
  int32_t level = 0;
  const int result = RunGame([&] { level = gameProgress->level; });
  std::printf("frames=%lld level=%d peak_rss_mb=%.1f\n", static_cast<long long>(frame), level,
              StatusKilobytes("VmHWM") / 1024.0);
  return result;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string last = argc > 2 ? argv[argc - 1] : "";
  kit::DecodeMp3sWhole(last == "whole");
  if (mode == "first-frame") return FirstFrame();
  if (mode == "logo-gap") return LogoGap();
  if (mode == "loading") return Loading();
  if (mode == "run" && argc > 2) return Run(std::atoll(argv[2]));
  std::fprintf(stderr,
               "usage: ferrow_run_probe first-frame | logo-gap | loading | run FRAMES [whole]\n");
  return 2;
}
