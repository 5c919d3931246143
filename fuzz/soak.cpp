// A long headless run of the whole game: unpaced frames, seeded random input
// from keyboard and pad (which also comes and goes), pauses, and many lost
// runs. It reports the frames, the game overs and the resident memory at each
// game over, and fails when the memory keeps growing from run to run. Built
// with the sanitizers it also proves the run free of memory errors and leaks.
//
//   ferrow_soak [--frames N] [--seed S] [--game-dir DIR] [--min-game-overs N]
//               [--max-growth-kb K]
//
// It plays in a private directory that links to the asset folders of the game
// directory (the working directory unless given), so score.ini, key.ini and
// config.ini of a real installation are never touched.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/ship.h"
#include "shell/game.h"
#include "testsupport/scripted_input.h"

#if defined(__SANITIZE_ADDRESS__)
#define FERROW_SOAK_ASAN 1
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// A small quarantine fills within the first run, so that it does not pass for
// growth across the later ones.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#else
#define FERROW_SOAK_ASAN 0
#endif

namespace {

namespace fs = std::filesystem;

struct SoakOptions {
  int64_t frames = 1000000;
  uint32_t seed = 1;
  fs::path gameDir = fs::current_path();
  int minGameOvers = 3;
  // The sanitizer's allocator recycles its quarantine in large steps.
  int64_t maxGrowthKb = FERROW_SOAK_ASAN ? 16384 : 4096;
};

struct MemorySample {
  int64_t frame;
  int64_t residentKb;
  int64_t heapKb;  // live heap under AddressSanitizer, else -1
};

int64_t ResidentKb() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  long long size = 0;
  long long resident = 0;
  const int read = std::fscanf(statm, "%lld %lld", &size, &resident);
  std::fclose(statm);
  if (read != 2) return -1;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

int64_t HeapKb() {
#if FERROW_SOAK_ASAN
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  return -1;
#endif
}

bool ParseOptions(int argc, char** argv, SoakOptions& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--frames") {
      options.frames = std::atoll(value);
    } else if (name == "--seed") {
      options.seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    } else if (name == "--game-dir") {
      options.gameDir = fs::absolute(value);
    } else if (name == "--min-game-overs") {
      options.minGameOvers = std::atoi(value);
    } else if (name == "--max-growth-kb") {
      options.maxGrowthKb = std::atoll(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && options.frames > 0;
}

// A fresh directory holding links to the game's asset folders.
fs::path MakePlayDirectory(const fs::path& gameDir) {
  std::string pattern = (fs::temp_directory_path() / "ferrow-soak-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  fs::path made = pattern;
  for (const char* folder : {"img", "model", "snd", "bgm"}) {
    std::error_code error;
    fs::create_directory_symlink(gameDir / folder, made / folder, error);
  }
  return made;
}

// Random play: keys and pad sticks held for a while, the pad unplugged and
// plugged back, now and then a pause, and a key tapped at every check so the
// screens between runs pass quickly.
struct RandomPlayer {
  std::mt19937 chance;
  int holdFrames = 0;
  int padAwayFrames = 0;
  int pauseStep = 0;

  explicit RandomPlayer(uint32_t seed) : chance(seed) {}

  int Roll(int below) { return static_cast<int>(chance() % static_cast<uint32_t>(below)); }

  int StickValue() {
    static constexpr int values[] = {-1000, -600, 0, 0, 300, 1000};
    return values[Roll(6)];
  }

  void Step(testsupport::ScriptedInput& in) {
    in.anyKey = in.anyKey == 0 ? 1 : 0;
    StepPause(in);
    if (--holdFrames > 0) return;
    holdFrames = 5 + Roll(60);
    for (int key : {KEY_INPUT_W, KEY_INPUT_A, KEY_INPUT_S, KEY_INPUT_D, KEY_INPUT_UP,
                    KEY_INPUT_DOWN, KEY_INPUT_LEFT, KEY_INPUT_RIGHT}) {
      in.keys[key] = Roll(4) == 0 ? 1 : 0;
    }
    in.pad.X = StickValue();
    in.pad.Y = StickValue();
    in.pad.Z = StickValue();
    in.pad.Rz = StickValue();
    in.pad.POV[0] = Roll(3) == 0 ? static_cast<unsigned>(Roll(8) * 4500) : 0xFFFFFFFFu;
    for (int button = 0; button < 4; ++button) {
      in.pad.Buttons[button] = Roll(5) == 0 ? 128 : 0;
    }
    if (padAwayFrames > 0) {
      padAwayFrames -= holdFrames;
    } else if (Roll(20) == 0) {
      padAwayFrames = 30 + Roll(300);
    }
    in.padConnected = padAwayFrames <= 0;
  }

  // Press the pause button, hold it, let go, and press it again to play on.
  void StepPause(testsupport::ScriptedInput& in) {
    constexpr int PauseButton = 9;
    if (pauseStep == 0 && Roll(4000) == 0) pauseStep = 1;
    if (pauseStep == 0) return;
    ++pauseStep;
    in.pad.Buttons[PauseButton] = (pauseStep < 8 || (pauseStep > 20 && pauseStep < 25)) ? 128 : 0;
    if (pauseStep >= 25) {
      pauseStep = 0;
      in.pad.Buttons[PauseButton] = 0;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  SoakOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: ferrow_soak [--frames N] [--seed S] [--game-dir DIR] "
                 "[--min-game-overs N] [--max-growth-kb K]\n");
    return 2;
  }
  if (!fs::exists(options.gameDir / "img")) {
    std::fprintf(stderr, "ferrow_soak: no img folder in %s\n", options.gameDir.c_str());
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const fs::path playDir = MakePlayDirectory(options.gameDir);
  if (playDir.empty()) return 2;
  fs::current_path(playDir);

  kit::StartOptions start;
  start.headless = true;
  kit::SetStartOptions(start);
  kit::SetFramePacing(false);
  SRand(static_cast<int>(options.seed));

  RandomPlayer player(options.seed);
  testsupport::ScriptedInput input;
  input.padConnected = true;
  std::vector<MemorySample> atGameOver;
  int32_t lastLife = 0;
  int64_t lastReported = 0;
  input.eachFrame = [&](testsupport::ScriptedInput& in) {
    const int64_t frame = kit::PresentedFrameCount();
    if (playerShip != nullptr) {
      if (playerShip->life == LifeRunFinished && lastLife != LifeRunFinished) {
        atGameOver.push_back(MemorySample{frame, ResidentKb(), HeapKb()});
      }
      lastLife = playerShip->life;
    }
    player.Step(in);
    if (frame % 100000 == 0 && frame != lastReported) {
      lastReported = frame;
      std::fprintf(stderr, "ferrow_soak: frame %lld, game overs %zu, resident %lld KiB\n",
                   static_cast<long long>(frame), atGameOver.size(),
                   static_cast<long long>(ResidentKb()));
    }
    if (frame >= options.frames) in.closeRequested = true;
  };
  int exitCode = 0;
  {
    testsupport::ScopedInputSource use(input);
    exitCode = RunGame();
  }
  const int64_t frames = kit::PresentedFrameCount();
  fs::current_path(options.gameDir);
  std::error_code ignored;
  fs::remove_all(playDir, ignored);

  const int gameOvers = static_cast<int>(atGameOver.size());
  std::printf("frames %lld, game overs %d, exit code %d\n", static_cast<long long>(frames),
              gameOvers, exitCode);
  for (const MemorySample& sample : atGameOver) {
    std::printf("  game over at frame %lld: resident %lld KiB, heap %lld KiB\n",
                static_cast<long long>(sample.frame), static_cast<long long>(sample.residentKb),
                static_cast<long long>(sample.heapKb));
  }
  bool passed = exitCode == 0 && frames >= options.frames;
  if (gameOvers < options.minGameOvers) {
    std::printf("FAIL: %d game overs, wanted at least %d\n", gameOvers, options.minGameOvers);
    passed = false;
  }
  if (gameOvers >= 3) {
    // The first run warms up the allocator and the caches. After it, the mean
    // of the later half of the samples is held against the earlier half, which
    // rides out the allocator's ups and downs but not a steady climb.
    const std::vector<MemorySample> settled(atGameOver.begin() + 1, atGameOver.end());
    const size_t half = settled.size() / 2;
    auto mean = [](auto from, auto to, int64_t MemorySample::*field) {
      int64_t sum = 0;
      for (auto it = from; it != to; ++it) sum += (*it).*field;
      return sum / static_cast<int64_t>(to - from);
    };
    const int64_t residentGrowth =
        mean(settled.begin() + half, settled.end(), &MemorySample::residentKb) -
        mean(settled.begin(), settled.begin() + half, &MemorySample::residentKb);
    std::printf(
        "resident memory: %lld KiB at the first game over, %lld KiB at the last; "
        "mean of the later half %+lld KiB against the earlier half\n",
        static_cast<long long>(atGameOver.front().residentKb),
        static_cast<long long>(atGameOver.back().residentKb),
        static_cast<long long>(residentGrowth));
    if (residentGrowth > options.maxGrowthKb) {
      std::printf("FAIL: resident memory grew by %lld KiB across runs (limit %lld KiB)\n",
                  static_cast<long long>(residentGrowth),
                  static_cast<long long>(options.maxGrowthKb));
      passed = false;
    }
    if (atGameOver.front().heapKb >= 0) {
      // The sanitizer counts the live heap exactly: only the best-scores list
      // may grow, by one entry per run.
      const int64_t heapGrowth = settled.back().heapKb - settled.front().heapKb;
      std::printf("live heap: %lld KiB at the first game over, %lld KiB at the last (%+lld KiB)\n",
                  static_cast<long long>(atGameOver.front().heapKb),
                  static_cast<long long>(atGameOver.back().heapKb),
                  static_cast<long long>(heapGrowth));
      const int64_t heapAllowanceKb = 64 + static_cast<int64_t>(settled.size()) / 8;
      if (heapGrowth > heapAllowanceKb) {
        std::printf("FAIL: the live heap grew by %lld KiB across runs (limit %lld KiB)\n",
                    static_cast<long long>(heapGrowth), static_cast<long long>(heapAllowanceKb));
        passed = false;
      }
    }
  }
  std::printf("%s\n", passed ? "PASS" : "FAIL");
  return passed ? 0 : 1;
}
