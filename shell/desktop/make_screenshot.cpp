// Makes the screenshot that software centres show: a recorded run played back
// headless and unpaced up to a chosen frame, and that frame written as a PNG.
//   cd build/game && ferrow_make_screenshot <replay> <frame> <picture.png>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "replay/replay_files.h"
#include "replay/replay_sources.h"
#include "shell/game.h"
#include "shell/replay_run.h"

namespace {

// The recorded reads, until the wanted frame has been shown: then the window
// reads as closed, and the frame loop ends with that frame in the back buffer.
struct PlaybackUntilFrame final : kit::InputSource {
  PlaybackUntilFrame(PlaybackInput& playback, int64_t lastFrame)
      : playback(playback), lastFrame(lastFrame) {}

  int ReadJoypad(DINPUT_JOYSTATE& state) override { return playback.ReadJoypad(state); }
  void ReadKeys(char keys[256]) override { playback.ReadKeys(keys); }
  int ReadAnyKey(int checkType) override { return playback.ReadAnyKey(checkType); }
  bool ReadCloseRequested() override {
    if (kit::PresentedFrameCount() >= lastFrame) reached = true;
    return reached || playback.ReadCloseRequested();
  }

  PlaybackInput& playback;
  int64_t lastFrame;
  bool reached = false;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "ferrow screenshot: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <replay> <frame> <picture.png>\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const long long frame = std::strtoll(argv[2], &end, 10);
  if (end == argv[2] || *end != '\0' || frame < 1)
    return Fail("not a frame number: " + std::string(argv[2]));
  // Made absolute before the run moves into its own working directory.
  const std::string picture = std::filesystem::absolute(argv[3]).string();

  LoadedReplay replay;
  std::string error;
  if (!LoadReplay(argv[1], replay, error)) return Fail(error);
  PrivateGameDirectory directory;
  if (!EnterPrivateGameDirectory(replay.header, directory, error)) return Fail(error);

  kit::StartOptions options;
  options.headless = true;
  options.silent = true;
  kit::SetStartOptions(options);
  kit::SetFramePacing(false);
  PlaybackInput playback(replay, false);
  PlaybackUntilFrame source(playback, frame);
  kit::SetInputSource(&source);
  PlayAsRecordedIn(replay.header.formatVersion);
  SRand(replay.header.seed);
  bool saved = false;
  const int exitCode =
      RunGame([&] { saved = source.reached && kit::SaveBackBufferPng(picture.c_str()); });
  PlayAsRecordedIn(ReplayFormatVersion);
  kit::SetInputSource(nullptr);
  LeavePrivateGameDirectory(directory);

  if (exitCode != 0) return Fail("the game could not start");
  if (!source.reached) {
    return Fail("the run ended after " + std::to_string(kit::PresentedFrameCount()) +
                " frames, before frame " + argv[2] + ": " + playback.failure);
  }
  if (!saved) return Fail("cannot write " + picture);
  return 0;
}
