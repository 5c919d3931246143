// Makes the regression replays: each scenario is a scripted player that plays
// one run headless from a fixed seed and settings while the run is recorded.
//
//   cd build/game && ../shell/tests/ferrow_replay_maker SCENARIO FILE [FINISHED_FILE]
//
// writes the replay to FILE and its summary line to stdout; FINISHED_FILE,
// when given, receives the recording up to the last game over, as the game
// keeps each finished run (it plays back to that run's end and final score).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "enemies/enemy.h"
#include "enemies/progress.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/ship.h"
#include "replay/replay_files.h"
#include "shell/replay_run.h"
#include "testsupport/pad_player.h"
#include "testsupport/scripted_input.h"

namespace {

using testsupport::FightWithPad;
using testsupport::Look;
using testsupport::RamWithPad;
using testsupport::ScriptedInput;
using testsupport::Sight;

constexpr int64_t PollLimit = 400000;

// What the scripted player has seen so far.
struct Watch {
  int64_t polls = 0;
  int64_t playFrames = 0;  // polls with the play running (a level under way)
  int32_t highestLevel = 0;
  int runsLost = 0;
  bool wasDead = false;
  int64_t lastFrames = -1;
  int64_t pollsWithoutFrame = 0;  // the pause screen polls without presenting
};

struct Scenario {
  const char* name;
  int32_t seed;
  SettingsFileCopy keyIni;
  SettingsFileCopy configIni;
  SettingsFileCopy scoreIni;
  // Sets the input for the next frame; true ends the recording by closing the window.
  std::function<bool(ScriptedInput&, const Watch&)> play;
  // No key is pressed before this many frames: the logo and the crawl play out.
  int64_t quietFrames = 0;
};

SettingsFileCopy File(const char* text) { return SettingsFileCopy{true, text}; }

bool ShipInPlay() { return playerShip != nullptr && playerShip->life >= 0; }

// Keyboard play: the arrow keys aim in eight directions, W A S D steer.
void FightWithKeys(ScriptedInput& in) {
  for (int key : {KEY_INPUT_UP, KEY_INPUT_DOWN, KEY_INPUT_LEFT, KEY_INPUT_RIGHT, KEY_INPUT_W,
                  KEY_INPUT_A, KEY_INPUT_S, KEY_INPUT_D}) {
    in.keys[key] = 0;
  }
  if (!ShipInPlay()) return;
  const double x = playerShip->x;
  const double y = playerShip->y;
  const Sight sight = Look(x, y);
  const auto press = [&in](double d, int negative, int positive) {
    if (d < -0.38) in.keys[negative] = 1;
    if (d > 0.38) in.keys[positive] = 1;
  };
  if (sight.target != nullptr) {
    const double length = std::hypot(sight.target->x - x, sight.target->y - y);
    if (length > 0.0) {
      press((sight.target->x - x) / length, KEY_INPUT_LEFT, KEY_INPUT_RIGHT);
      press((sight.target->y - y) / length, KEY_INPUT_UP, KEY_INPUT_DOWN);
    }
  }
  double dx = 320.0 - x;
  double dy = 300.0 - y;
  if (sight.threat != nullptr && sight.threatGap < 70.0) {
    dx = x - sight.threat->x;
    dy = y - sight.threat->y;
  } else if (std::hypot(dx, dy) < 20.0) {
    return;
  }
  const double length = std::hypot(dx, dy);
  if (length == 0.0) return;
  press(dx / length, KEY_INPUT_A, KEY_INPUT_D);
  press(dy / length, KEY_INPUT_W, KEY_INPUT_S);
}

const Scenario Scenarios[] = {
    // Several levels cleared with the pad, from a first start with no settings files.
    {"levels",
     1001,
     {},
     {},
     {},
     [](ScriptedInput& in, const Watch& watch) {
       FightWithPad(in);
       return watch.highestLevel >= 8 && gameProgress->timer >= 60;
     }},
    // Every life lost: a level cleared, then the ship rams; the best scores
    // are on file and the next run is started before the window closes.
    {"lost",
     2002,
     {},
     File("BGM_VOLUME=20\nSE_VOLUME=80\n"),
     File("1st=9000\n2nd=5000\n3rd=1200\n4th=0\n5th=0\n6th=0\n7th=0\n8th=0\n9th=0\n10th=0\n"),
     [](ScriptedInput& in, const Watch& watch) {
       if (watch.highestLevel >= 2) {
         RamWithPad(in);
       } else {
         FightWithPad(in);
       }
       return watch.runsLost == 1 && watch.playFrames >= 60 && playerShip->life == 3 &&
              gameProgress->timer >= 30;
     }},
    // Keyboard play with a pause: key.ini moves the pause to button 7, which
    // is pressed, let go, pressed again to resume and let go.
    {"pause",
     3003,
     File("ATTACK_UP=1\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=7\n"
          "ATTACK_X=RZ\nATTACK_Y=Z\nUSE_DIRECT_INPUT_FLAG=TRUE\n"),
     {},
     {},
     [](ScriptedInput& in, const Watch& watch) {
       FightWithKeys(in);
       const int64_t f = watch.playFrames;
       in.pad.Buttons[6] = (f >= 300 && f < 306) || (f >= 340 && f < 346) ? 0x80 : 0;
       return f >= 900;
     }},
    // The logo and the whole title crawl watched to their ends, then some play.
    {"opening",
     5005,
     {},
     {},
     {},
     [](ScriptedInput& in, const Watch& watch) {
       FightWithPad(in);
       return watch.playFrames >= 400;
     },
     2900},
    // Minutes of play: levels, lost runs and new starts.
    {"long",
     4004,
     {},
     {},
     {},
     [](ScriptedInput& in, const Watch& watch) {
       if (ShipInPlay() && gameProgress->level >= 4 + watch.runsLost % 3) {
         RamWithPad(in);
       } else {
         FightWithPad(in);
       }
       return watch.playFrames >= 12000;
     }},
    // Five minutes and more of play, lost runs and new starts as in long;
    // its last finished run is what the board's benchmark plays.
    {"minutes",
     5005,
     {},
     {},
     {},
     [](ScriptedInput& in, const Watch& watch) {
       if (ShipInPlay() && gameProgress->level >= 4 + watch.runsLost % 3) {
         RamWithPad(in);
       } else {
         FightWithPad(in);
       }
       return watch.playFrames >= 20000;
     }},
};

const Scenario* FindScenario(const char* name) {
  for (const Scenario& scenario : Scenarios) {
    if (std::strcmp(scenario.name, name) == 0) return &scenario;
  }
  return nullptr;
}

void Observe(Watch& watch) {
  ++watch.polls;
  if (kit::PresentedFrameCount() == watch.lastFrames) ++watch.pollsWithoutFrame;
  watch.lastFrames = kit::PresentedFrameCount();
  if (playerShip == nullptr || gameProgress == nullptr) return;
  const bool dead = playerShip->life == LifeRunFinished;
  if (dead && !watch.wasDead) ++watch.runsLost;
  watch.wasDead = dead;
  if (playerShip->life >= 0 && gameProgress->timer > 0) ++watch.playFrames;
  if (watch.runsLost == 0 && gameProgress->level > watch.highestLevel) {
    watch.highestLevel = gameProgress->level;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const Scenario* scenario = argc == 3 || argc == 4 ? FindScenario(argv[1]) : nullptr;
  if (scenario == nullptr) {
    std::fprintf(
        stderr,
        "usage: ferrow_replay_maker levels|lost|pause|opening|long|minutes FILE [FINISHED_FILE]\n");
    return 2;
  }
  kit::StartOptions options;
  options.headless = true;
  options.silent = true;
  kit::SetStartOptions(options);
  kit::SetFramePacing(false);

  ReplayHeader header;
  header.seed = scenario->seed;
  header.keyIni = scenario->keyIni;
  header.configIni = scenario->configIni;
  header.scoreIni = scenario->scoreIni;

  PrivateGameDirectory directory;
  std::string error;
  if (!EnterPrivateGameDirectory(header, directory, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  ScriptedInput input;
  Watch watch;
  input.eachFrame = [&](ScriptedInput& in) {
    // A key that goes down and up gets the player past the screens.
    in.anyKey = in.anyKey == 0 && kit::PresentedFrameCount() >= scenario->quietFrames ? 1 : 0;
    Observe(watch);
    if (watch.polls >= PollLimit) in.closeRequested = true;
    if (playerShip != nullptr && gameProgress != nullptr && scenario->play(in, watch)) {
      in.closeRequested = true;
    }
  };
  RunOutcome outcome;
  std::string lastFinished;
  const std::string bytes = RecordRun(
      input, header, outcome, [&lastFinished](const std::string& run) { lastFinished = run; });
  LeavePrivateGameDirectory(directory);
  if (outcome.exitCode != 0 || !WriteReplayFile(argv[2], bytes, error)) {
    std::fprintf(stderr, "recording failed: %s\n", error.c_str());
    return 1;
  }
  if (argc == 4 && (lastFinished.empty() || !WriteReplayFile(argv[3], lastFinished, error))) {
    std::fprintf(stderr, "no finished run kept: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", SummaryLine(outcome).c_str());
  std::fprintf(stderr,
               "%lld play frames, highest level %d, %d runs lost, %lld polls paused, %zu bytes\n",
               static_cast<long long>(watch.playFrames), watch.highestLevel, watch.runsLost,
               static_cast<long long>(watch.pollsWithoutFrame), bytes.size());
  return watch.polls >= PollLimit ? 1 : 0;
}
