// The whole program from start-up to shutdown, each run in a child process of
// its own, since a program run starts and ends the kit.
#include "shell/game.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "effects/power_items.h"
#include "enemies/enemy.h"
#include "enemies/progress.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/ship.h"
#include "rules/damage.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"
#include "testsupport/scripted_input.h"
#include "testsupport/temp_directory.h"

namespace {

using testsupport::ScriptedInput;

using testsupport::FileText;
using testsupport::SetHeadlessStartOptions;

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(GameTest, KitThatCannotStartEndsWithMinusOne) {
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
        testsupport::TempWorkingDirectory directory;
        const int code = RunGame();
        std::fprintf(stderr, "settings written: %d\n",
                     std::filesystem::exists("key.ini") || std::filesystem::exists("config.ini"));
        std::exit(code);
      },
      ::testing::ExitedWithCode(255), "settings written: 0");
}

// No display to open a window on, and no headless run asked for: one line
// on stderr, exit code -1, nothing loaded and no settings file written.
TEST_F(GameTest, NoDisplayEndsWithOneLineAndMinusOne) {
  struct NoDisplay {
    const char* videoDriver;
    const char* what;
  };
  for (const NoDisplay& c : {NoDisplay{"x11", "X11 without DISPLAY"},
                             NoDisplay{"dummy", "SDL's dummy driver, headless not asked"}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EXIT(
        {
          unsetenv("DISPLAY");
          unsetenv("WAYLAND_DISPLAY");
          unsetenv("FERROW_HEADLESS");
          setenv("SDL_VIDEODRIVER", c.videoDriver, 1);
          testsupport::TempWorkingDirectory directory;
          const int code = RunGame();
          std::fprintf(stderr, "files written: %d\n",
                       !std::filesystem::is_empty(std::filesystem::current_path()));
          std::exit(code);
        },
        ::testing::ExitedWithCode(255), "^no display: [^\n]+\nfiles written: 0\n$");
  }
}

// FERROW_HEADLESS=1 is the one way to ask for a run without a window from outside.
TEST_F(GameTest, HeadlessRunsWhenAskedForByTheEnvironment) {
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("FERROW_HEADLESS", "1", 1);
        kit::SetFramePacing(false);
        kit::StartOptions options;
        options.silent = true;
        kit::SetStartOptions(options);
        testsupport::TempWorkingDirectory directory;
        ScriptedInput input;
        input.eachFrame = [](ScriptedInput& in) {
          if (in.processMessageCalls == 3) in.closeRequested = true;
        };
        testsupport::ScopedInputSource use(input);
        std::exit(RunGame() == 0 && std::filesystem::exists("key.ini") ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

// Closing the window on the logo: every later screen returns within a frame,
// the frame loop makes no pass, and the settings files are still set up.
TEST_F(GameTest, ClosingDuringTheLogoExitsWithZero) {
  EXPECT_EXIT(
      {
        SetHeadlessStartOptions();
        testsupport::TempWorkingDirectory directory;
        ScriptedInput input;
        input.eachFrame = [](ScriptedInput& in) {
          if (in.processMessageCalls == 5) in.closeRequested = true;
        };
        testsupport::ScopedInputSource use(input);
        const int code = RunGame();
        // Logo 5 frames, title 1, start screen 1 waiting; the close ends it there.
        std::fprintf(stderr, "frames %lld, files %d%d\n",
                     static_cast<long long>(kit::PresentedFrameCount()),
                     std::filesystem::exists("key.ini"), std::filesystem::exists("config.ini"));
        std::exit(code);
      },
      ::testing::ExitedWithCode(0), "frames 7, files 11");
}

// A key that goes down and up at every message check skips the logo and the
// title and starts the run.
void ToggleAnyKey(ScriptedInput& in) { in.anyKey = in.anyKey == 0 ? 1 : 0; }

TEST_F(GameTest, PlaysFramesUntilTheWindowCloses) {
  EXPECT_EXIT(
      {
        SetHeadlessStartOptions();
        testsupport::TempWorkingDirectory directory;
        ScriptedInput input;
        int64_t playFrames = 0;
        input.eachFrame = [&playFrames](ScriptedInput& in) {
          ToggleAnyKey(in);
          if (gameProgress != nullptr && gameProgress->timer > 0) ++playFrames;
          if (playFrames == 30) in.closeRequested = true;
        };
        testsupport::ScopedInputSource use(input);
        const int code = RunGame();
        std::fprintf(stderr, "play frames %lld, published %d\n", static_cast<long long>(playFrames),
                     playerShip != nullptr);
        std::exit(code);
      },
      ::testing::ExitedWithCode(0), "play frames 30, published 0");
}

// A lost run records its score and leads back to the start screen; the next
// run starts afresh but keeps the ship's fire power.
TEST_F(GameTest, LostRunIsRecordedAndRestarted) {
  EXPECT_EXIT(
      {
        SetHeadlessStartOptions();
        testsupport::TempWorkingDirectory directory;
        ScriptedInput input;
        bool runLost = false;
        std::string report = "no restart";
        input.eachFrame = [&](ScriptedInput& in) {
          ToggleAnyKey(in);
          if (gameProgress == nullptr || gameProgress->timer < 10) return;
          if (!runLost) {
            score = 1234;
            playerShip->power = 3;
            playerShip->x = 100.0f;
            playerShip->life = LifeRunFinished;
            gameProgress->level = 4;
            SpawnPowerItem(200.0, 200.0, 0.0, 0.0);
            runLost = true;
            return;
          }
          if (playerShip->life != 3) return;
          std::ostringstream out;
          out << "ship " << playerShip->x << "," << playerShip->y << " power " << playerShip->power
              << " level " << gameProgress->level << " score " << score << " enemies "
              << enemyList.size() << " items " << powerItemList.size() << " best "
              << FileText("score.ini").substr(0, 9);
          report = out.str();
          in.closeRequested = true;
        };
        testsupport::ScopedInputSource use(input);
        const int code = RunGame();
        std::fprintf(stderr, "%s\n", report.c_str());
        std::exit(code);
      },
      ::testing::ExitedWithCode(0),
      "ship 320,240 power 3 level 1 score 0 enemies 0 items 0 best 1st=1234");
}

}  // namespace
