// SDL reads its hint list from its own threads (the mixer's, the timer's)
// without a lock, so the kit gives every hint before the first of them
// starts: a hint set later races with their reads.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "kit/kit.h"
#include "testsupport/headless_kit.h"

namespace {

// The hints the kit gives SDL.
const char* const WatchedHints[] = {SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS,
                                    SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, SDL_HINT_AUDIODRIVER,
                                    SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_HINT_RENDER_DRIVER};

int ThreadsOfThisProcess() {
  int threads = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ++threads;
  }
  return threads;
}

int threadsAtStart = 0;
int hintsSetBesideAThread = 0;

void NoteHint(void* name, const char*, const char* oldValue, const char* newValue) {
  if (ThreadsOfThisProcess() == threadsAtStart) return;
  // SDL calls back once at once with the value as it stands.
  if (oldValue == newValue || (oldValue != nullptr && newValue != nullptr &&
                               std::string(oldValue) == std::string(newValue))) {
    return;
  }
  ++hintsSetBesideAThread;
  std::fprintf(stderr, "%s set while SDL's threads ran\n", static_cast<const char*>(name));
}

TEST(SdlHints, AllAreSetBeforeSdlStartsAThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Start {
    const char* what;
    bool silent;
    const char* audioDriver;  // SDL_AUDIODRIVER, or null for none
  };
  // Silent, the kit names SDL's dummy driver itself, and takes it back.
  for (const Start& start : {Start{"silent", true, nullptr}, Start{"with sound", false, "dummy"}}) {
    SCOPED_TRACE(start.what);
    EXPECT_EXIT(
        {
          if (start.audioDriver == nullptr) {
            ::unsetenv("SDL_AUDIODRIVER");
          } else {
            ::setenv("SDL_AUDIODRIVER", start.audioDriver, 1);
          }
          threadsAtStart = ThreadsOfThisProcess();
          for (const char* hint : WatchedHints) {
            SDL_AddHintCallback(hint, NoteHint, const_cast<char*>(hint));
          }
          testsupport::SetHeadlessStartOptions(start.silent);
          const int started = DxLib_Init();
          const int threadsStarted = ThreadsOfThisProcess() - threadsAtStart;
          DxLib_End();
          std::fprintf(stderr, "started %d, threads started %d, hints set beside them %d\n",
                       started, threadsStarted > 0, hintsSetBesideAThread);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "started 0, threads started 1, hints set beside them 0\n$");
  }
}

}  // namespace
