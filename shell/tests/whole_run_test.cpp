// A whole program run played headless from a fixed seed by a scripted player:
// several levels cleared, then a lost run whose score lands in score.ini.
// The run starts and ends the kit, so it plays in a child process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "enemies/enemy.h"
#include "enemies/progress.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/ship.h"
#include "rules/damage.h"
#include "shell/game.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"
#include "testsupport/pad_player.h"
#include "testsupport/scripted_input.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedInput;

constexpr int LevelsToClear = 5;
constexpr int64_t FrameLimit = 200000;

using testsupport::FileText;

// The score file of these entries, largest first.
std::string SortedScoreFileOf(std::vector<int32_t> entries) {
  std::sort(entries.begin(), entries.end(), std::greater<int32_t>());
  return testsupport::ScoreFileOf(entries);
}

// Nothing beside the asset links and the three files the game keeps: no new
// file of a save was left behind.
bool OnlyTheGamesFilesHere() {
  const std::set<std::string> games = {"img",     "model",      "snd",      "bgm",
                                       "key.ini", "config.ini", "score.ini"};
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    if (games.count(entry.path().filename().string()) == 0) return false;
  }
  return true;
}

// Plays the run and reports on stderr; returns the program's exit code.
int PlayWholeRun() {
  testsupport::SetHeadlessStartOptions();

  testsupport::TempWorkingDirectory directory;
  for (const char* assets : {"img", "model", "snd", "bgm"}) {
    if (fs::exists(directory.previous / assets)) {
      fs::create_directory_symlink(directory.previous / assets, assets);
    }
  }
  const std::vector<int32_t> before = {9000, 8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 0};
  std::ofstream("score.ini") << SortedScoreFileOf(before);

  ScriptedInput input;
  int64_t frames = 0;
  int32_t highestLevel = 0;
  int32_t finalScore = -1;
  bool restarted = false;
  input.eachFrame = [&](ScriptedInput& in) {
    // A key that goes down and up gets the player past the screens.
    in.anyKey = in.anyKey == 0 ? 1 : 0;
    if (++frames >= FrameLimit) in.closeRequested = true;
    if (playerShip == nullptr || gameProgress == nullptr) return;
    if (finalScore < 0) highestLevel = std::max(highestLevel, gameProgress->level);
    if (playerShip->life == LifeRunFinished) finalScore = score;
    if (finalScore >= 0 && playerShip->life == 3) {
      restarted = true;
      in.closeRequested = true;
      return;
    }
    if (highestLevel <= LevelsToClear) {
      testsupport::FightWithPad(in);
    } else {
      testsupport::RamWithPad(in);
    }
  };
  testsupport::ScopedInputSource use(input);
  SRand(20261216);
  const int code = RunGame();

  std::vector<int32_t> after = before;
  after.push_back(finalScore);
  const bool recorded =
      FileText("score.ini") == SortedScoreFileOf(after) && OnlyTheGamesFilesHere();
  std::fprintf(stderr, "cleared enough levels %d, score %s, restarted %d, recorded %d\n",
               highestLevel - 1 >= LevelsToClear, finalScore > 0 ? "above 0" : "0", restarted,
               recorded);
  std::fprintf(stderr, "frames %lld, final score %d, highest level %d\n",
               static_cast<long long>(frames), finalScore, highestLevel);
  return code;
}

TEST(WholeRun, SeveralLevelsThenAGameOverThatRewritesScoreIni) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(PlayWholeRun()), ::testing::ExitedWithCode(0),
              "cleared enough levels 1, score above 0, restarted 1, recorded 1");
}

}  // namespace
