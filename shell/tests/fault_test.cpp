// The whole program against the faults a player's machine can throw at it:
// damaged or missing assets, settings files that cannot be written, a full
// disk while saving the best scores, no sound device, no pad or a pad pulled
// out mid-run, and the window closed on every screen. Each run plays in a
// directory of its own whose asset files link to the shipped ones (so those
// are never touched), in a child process, since a program run starts and
// ends the kit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "controls/control_state.h"
#include "effects/explosions.h"
#include "effects/power_items.h"
#include "enemies/enemy.h"
#include "enemies/progress.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/ship.h"
#include "rules/damage.h"
#include "shell/game.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"
#include "testsupport/ordinary_user.h"
#include "testsupport/scripted_input.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedInput;

const char* const AssetFolders[] = {"img", "model", "snd", "bgm"};

// Every file the game reads from its asset folders.
const char* const GameAssets[] = {
    "img/logo.png",          "img/enemy_00.png",    "img/enemy_01.png", "img/enemy_02.png",
    "img/enemy_03.png",      "img/spider.png",      "img/bullet.png",   "img/shot.png",
    "img/explode.png",       "img/shot_power.png",  "img/player.png",   "img/title.png",
    "img/press_any_key.png", "img/gameover.png",    "img/pause.png",    "img/title_sw.png",
    "model/player.x",        "model/story.mqo",     "model/story.png",  "snd/shot.wav",
    "snd/damage.wav",        "snd/item.wav",        "snd/death.wav",    "snd/hit.wav",
    "snd/break.wav",         "bgm/RIDING_BEAT.mp3",
};

using testsupport::FileText;
using testsupport::WriteFile;

// A fresh working directory whose asset folders hold links to the shipped
// files of the game directory the tests start in.
struct PlayDirectory {
  fs::path shipped = fs::current_path();
  testsupport::TempWorkingDirectory directory;

  PlayDirectory() {
    for (const char* folder : AssetFolders) {
      fs::create_directory(directory.path() / folder);
      for (const fs::directory_entry& entry : fs::directory_iterator(shipped / folder)) {
        fs::create_symlink(entry.path(), directory.path() / folder / entry.path().filename());
      }
    }
  }
  ~PlayDirectory() {
    fs::permissions(directory.path(), fs::perms::owner_all, fs::perm_options::add);
  }

  fs::path operator/(const char* name) const { return directory.path() / name; }
};

void StartHeadless(bool silent = true) {
  testsupport::SetHeadlessStartOptions(silent);
  SRand(8);
}

// What a scripted run saw.
struct RunReport {
  int exitCode = -1;
  int64_t playFrames = 0;
  int gameOvers = 0;
  int pausedCalls = 0;  // message checks made while the frame count stood still in play
};

// A short life of the program: skip the logo and the crawl with a tap, play
// with the keyboard moving and aiming (so the ship fires), pause and resume
// with the pad's pause button, set off an explosion and pick up an item,
// lose all lives, watch the death sequence and the game-over picture, pass
// the start screen again and play a little before closing the window.
struct ScriptedRun {
  ScriptedInput input;
  RunReport report;
  int64_t lastFrames = 0;
  int pauseStep = 0;
  bool restarted = false;
  int64_t framesAfterRestart = 0;
  std::function<void(ScriptedRun&)> extra;  // runs at every message check, after the script

  static constexpr int PauseButton = 9;
  static constexpr int64_t PauseAtFrame = 60;
  static constexpr int64_t EffectsAtFrame = 130;
  static constexpr int64_t FatalHitsFromFrame = 150;
  static constexpr int64_t FramesAfterRestart = 30;

  void Step(ScriptedInput& in) {
    in.anyKey = in.anyKey == 0 ? 1 : 0;
    const int64_t frames = kit::PresentedFrameCount();
    const bool newFrame = frames != lastFrames;
    lastFrames = frames;
    if (extra) extra(*this);
    if (playerShip == nullptr || gameProgress == nullptr) return;
    if (pauseStep > 0) {
      StepPause(in, newFrame);
      return;
    }
    if (!restarted && playerShip->life == LifeRunFinished) {
      ++report.gameOvers;
      restarted = true;
      return;
    }
    if (!newFrame || gameProgress->timer == 0) return;
    if (restarted) {
      if (++framesAfterRestart >= FramesAfterRestart) in.closeRequested = true;
      return;
    }
    const int64_t frame = ++report.playFrames;
    in.keys[KEY_INPUT_D] = frame % 40 < 20;
    in.keys[KEY_INPUT_A] = frame % 40 >= 20;
    in.keys[KEY_INPUT_W] = frame % 30 < 10;
    in.keys[KEY_INPUT_UP] = 1;
    in.keys[KEY_INPUT_RIGHT] = frame % 50 < 25;
    if (frame == PauseAtFrame) pauseStep = 1;
    if (frame == EffectsAtFrame) SetOffEffects();
    if (frame >= FatalHitsFromFrame && playerShip->life >= 0) {
      playerShip->invulnTimer = 0;
      HitShip();
    }
  }

  // Press, hold, let go, press again, let go: a pause and its end.
  void StepPause(ScriptedInput& in, bool newFrame) {
    if (!newFrame) ++report.pausedCalls;
    ++pauseStep;
    in.pad.Buttons[PauseButton] = (pauseStep < 5 || (pauseStep >= 12 && pauseStep < 15)) ? 128 : 0;
    if (pauseStep >= 20) pauseStep = 0;
  }

  static void SetOffEffects() {
    SpawnExplosion(200.0, 200.0, 1.0);
    SpawnPowerItem(playerShip->x, playerShip->y, 0.0, 0.0);
    if (!enemyList.empty()) DamageEnemy(*enemyList.front());
  }

  RunReport Run() {
    input.eachFrame = [this](ScriptedInput& in) { Step(in); };
    testsupport::ScopedInputSource use(input);
    report.exitCode = RunGame();
    return report;
  }
};

// The line a healthy scripted run prints.
std::string Describe(const RunReport& report) {
  std::ostringstream out;
  out << "exit " << report.exitCode << ", game overs " << report.gameOvers << ", paused "
      << (report.pausedCalls > 0 ? "yes" : "no") << ", played "
      << (report.playFrames >= ScriptedRun::FatalHitsFromFrame ? "enough" : "too little");
  return out.str();
}

constexpr const char* HealthyRun = "exit 0, game overs 1, paused yes, played enough";

void PlayAndExit() {
  StartHeadless();
  ScriptedRun run;
  const RunReport report = run.Run();
  std::fprintf(stderr, "%s\n", Describe(report).c_str());
  std::exit(report.exitCode);
}

class FaultTest : public ::testing::Test {
 protected:
  // The child is forked with this test's play directory already set up, and
  // the parent looks at the files afterwards. No kit runs in the parent.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(FaultTest, HealthyGamePlaysThroughTheScript) {
  PlayDirectory play;
  EXPECT_EXIT(PlayAndExit(), ::testing::ExitedWithCode(0), HealthyRun);
  // The game over rewrote the best scores: the run's score and nine zeros.
  const std::string scores = FileText(play / "score.ini");
  EXPECT_EQ(scores.substr(0, 4), "1st=");
  EXPECT_NE(scores.find("\n2nd=0\n3rd=0\n4th=0\n"), std::string::npos) << scores;
  EXPECT_EQ(scores.substr(scores.size() - 7), "10th=0\n");
}

// ---- Damaged assets, each in turn -------------------------------------------

enum class Damage { Missing, Truncated, Garbage };

struct AssetFault {
  const char* asset;
  Damage damage;
};

std::string AssetFaultName(const ::testing::TestParamInfo<AssetFault>& info) {
  std::string name = info.param.asset;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  switch (info.param.damage) {
    case Damage::Missing:
      return name + "_missing";
    case Damage::Truncated:
      return name + "_truncated";
    case Damage::Garbage:
      return name + "_garbage";
  }
  return name;
}

// The shipped file cut to half its length (its header kept), or replaced by
// noise of the same length, or gone.
void DamageAsset(const PlayDirectory& play, const AssetFault& fault) {
  const fs::path shipped = play.shipped / fault.asset;
  const fs::path target = play.directory.path() / fault.asset;
  ASSERT_TRUE(fs::exists(shipped)) << shipped;
  const std::string original = FileText(shipped);
  fs::remove(target);
  if (fault.damage == Damage::Truncated) {
    WriteFile(target, original.substr(0, original.size() / 2));
  } else if (fault.damage == Damage::Garbage) {
    std::mt19937 noise(static_cast<uint32_t>(std::hash<std::string>{}(fault.asset)));
    std::string bytes(original.size(), '\0');
    for (char& c : bytes) c = static_cast<char>(noise());
    WriteFile(target, bytes);
  }
}

class DamagedAssetTest : public FaultTest, public ::testing::WithParamInterface<AssetFault> {};

TEST_P(DamagedAssetTest, GameStartsPlaysAndExitsWithZero) {
  PlayDirectory play;
  DamageAsset(play, GetParam());
  EXPECT_EXIT(PlayAndExit(), ::testing::ExitedWithCode(0), HealthyRun);
}

std::vector<AssetFault> AllAssetFaults() {
  std::vector<AssetFault> faults;
  for (const char* asset : GameAssets) {
    for (Damage damage : {Damage::Missing, Damage::Truncated, Damage::Garbage}) {
      faults.push_back(AssetFault{asset, damage});
    }
  }
  return faults;
}

INSTANTIATE_TEST_SUITE_P(EveryAsset, DamagedAssetTest, ::testing::ValuesIn(AllAssetFaults()),
                         AssetFaultName);

// A file added to the asset folders must join the table above.
TEST(AssetTable, ListsEveryShippedAsset) {
  std::vector<std::string> listed(std::begin(GameAssets), std::end(GameAssets));
  for (const char* folder : AssetFolders) {
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path() / folder)) {
      const std::string name = std::string(folder) + "/" + entry.path().filename().string();
      EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    }
  }
  for (const std::string& name : listed) EXPECT_TRUE(fs::exists(name)) << name;
}

// ---- Settings and scores that cannot be written -----------------------------

TEST_F(FaultTest, ReadOnlyWorkingDirectoryRunsOnDefaults) {
  PlayDirectory play;
  fs::permissions(play.directory.path(), fs::perms(0555));
  if (::geteuid() != 0) {
    // Some users can write anyway (a capability, an odd file system).
    const fs::path probe = play / "probe";
    std::ofstream(probe) << "x";
    if (fs::exists(probe)) GTEST_SKIP() << "a directory of mode 0555 is still writable here";
  }
  EXPECT_EXIT(
      {
        if (!testsupport::BecomeOrdinaryUser()) {
          std::fprintf(stderr, "cannot drop root\n");
          std::exit(3);
        }
        PlayAndExit();
      },
      ::testing::ExitedWithCode(0), HealthyRun);
  for (const char* name : {"key.ini", "config.ini", "score.ini"}) {
    EXPECT_FALSE(fs::exists(play / name)) << name;
  }
}

// Where each settings file should be there is a directory: nothing can be
// written there, whoever runs the game.
TEST_F(FaultTest, SettingsPathsThatAreDirectoriesLeaveTheDefaults) {
  PlayDirectory play;
  for (const char* name : {"key.ini", "config.ini", "score.ini"}) {
    fs::create_directory(play / name);
  }
  EXPECT_EXIT(PlayAndExit(), ::testing::ExitedWithCode(0), HealthyRun);
  for (const char* name : {"key.ini", "config.ini", "score.ini"}) {
    EXPECT_TRUE(fs::is_directory(play / name)) << name;
  }
}

// The players' record survives a save that cannot complete. The good file is
// written with line ends the game never writes, so a rewrite would show.
const std::string GoodScores =
    "1st=900\r\n2nd=800\r\n3rd=700\r\n4th=600\r\n5th=500\r\n6th=400\r\n7th=300\r\n8th=200\r\n"
    "9th=100\r\n10th=50\r\n";
struct SaveFault {
  const char* name;
  std::function<void(const PlayDirectory&)> prepare;
  std::function<void()> inChild;  // before the game starts
  bool rewritten;                 // whether the game over could save its table
};

void PrintTo(const SaveFault& fault, std::ostream* out) { *out << fault.name; }

class ScoreSaveTest : public FaultTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(ScoreSaveTest, LastGoodFileSurvives) {
  PlayDirectory play;
  WriteFile(play / "score.ini", GoodScores);
  GetParam().prepare(play);
  EXPECT_EXIT(
      {
        GetParam().inChild();
        PlayAndExit();
      },
      ::testing::ExitedWithCode(0), HealthyRun);
  fs::permissions(play.directory.path(), fs::perms::owner_all, fs::perm_options::add);
  const std::string scores = FileText(play / "score.ini");
  if (!GetParam().rewritten) {
    EXPECT_EQ(scores, GoodScores);
    return;
  }
  // Written afresh: the game's own line ends, the old best entries kept, ten lines.
  EXPECT_EQ(scores.find('\r'), std::string::npos) << scores;
  EXPECT_EQ(scores.substr(0, 24), "1st=900\n2nd=800\n3rd=700\n") << scores;
  EXPECT_EQ(std::count(scores.begin(), scores.end(), '\n'), 10) << scores;
}

// The new file a save writes is named after score.ini and the process.
std::string NewScoreFileName() { return "score.ini." + std::to_string(::getpid()) + ".tmp"; }

INSTANTIATE_TEST_SUITE_P(
    Faults, ScoreSaveTest,
    ::testing::Values(
        // Every write past the first 64 bytes of a file fails, as on a full
        // disk: the run's report line (captured in a file) fits, the table
        // of ten scores does not.
        SaveFault{"DiskFull", [](const PlayDirectory&) {}, [] { testsupport::LimitFileSize(64); },
                  false},
        // Half-written files left by crashes, one under the very name this
        // game would take: left alone, and the save still goes through.
        SaveFault{"LeftoversFromACrash",
                  [](const PlayDirectory& play) { WriteFile(play / "score.ini.tmp", "1st=12"); },
                  [] { WriteFile(NewScoreFileName(), "1st=12"); }, true},
        // The folder takes no new file, but the file itself is the
        // player's to write: it is rewritten in place.
        SaveFault{"ReadOnlyFolder",
                  [](const PlayDirectory& play) {
                    testsupport::GiveToOrdinaryUser(play.directory.path());
                    testsupport::GiveToOrdinaryUser(play / "score.ini");
                    fs::permissions(play.directory.path(), fs::perms(0555));
                  },
                  [] {
                    if (!testsupport::BecomeOrdinaryUser()) std::exit(3);
                  },
                  true}),
    [](const ::testing::TestParamInfo<SaveFault>& info) { return std::string(info.param.name); });

// The game dies in the middle of writing the new table: the old file is
// still there, whole.
TEST_F(FaultTest, CrashMidSaveLeavesTheLastGoodFile) {
  PlayDirectory play;
  WriteFile(play / "score.ini", GoodScores);
  // Present already, so the game over's save is the first write of the run.
  WriteFile(play / "key.ini",
            "ATTACK_UP=1\nATTACK_DOWN=3\nATTACK_LEFT=4\nATTACK_RIGHT=2\nPAUSE=10\n"
            "ATTACK_X=RZ\nATTACK_Y=Z\nUSE_DIRECT_INPUT_FLAG=TRUE\n");
  WriteFile(play / "config.ini", "BGM_VOLUME=50\nSE_VOLUME=50\n");
  EXPECT_EXIT(
      {
        testsupport::LimitFileSize(16, true);
        PlayAndExit();
      },
      ::testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(FileText(play / "score.ini"), GoodScores);
}

// ---- No sound device ---------------------------------------------------------

TEST_F(FaultTest, NoSoundDevicePlaysSilently) {
  PlayDirectory play;
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
        StartHeadless(false);
        ScriptedRun run;
        const RunReport report = run.Run();
        std::fprintf(stderr, "%s\n", Describe(report).c_str());
        std::exit(report.exitCode);
      },
      ::testing::ExitedWithCode(0), HealthyRun);
}

// ---- Pads --------------------------------------------------------------------

// Without a pad the game plays from the keyboard; the pause button does nothing.
TEST_F(FaultTest, NoPadPlaysFromTheKeyboard) {
  PlayDirectory play;
  EXPECT_EXIT(
      {
        StartHeadless();
        ScriptedRun run;
        run.input.padConnected = false;
        const RunReport report = run.Run();
        std::fprintf(stderr, "%s\n", Describe(report).c_str());
        std::exit(report.exitCode);
      },
      ::testing::ExitedWithCode(0), "exit 0, game overs 1, paused no, played enough");
}

// The pad steers and aims, is pulled out mid-run (its last deflection must
// not stick), the keyboard takes over, and the pad comes back.
TEST_F(FaultTest, PadPulledOutDuringPlay) {
  PlayDirectory play;
  EXPECT_EXIT(
      {
        StartHeadless();
        ScriptedInput input;
        int64_t frames = 0;
        int64_t lastPresented = 0;
        std::ostringstream seen;
        input.eachFrame = [&](ScriptedInput& in) {
          in.anyKey = in.anyKey == 0 ? 1 : 0;
          const int64_t presented = kit::PresentedFrameCount();
          if (presented == lastPresented || gameProgress == nullptr || gameProgress->timer == 0) {
            lastPresented = presented;
            return;
          }
          lastPresented = presented;
          ++frames;
          if (frames == 1) {
            in.pad.X = 1000;   // move right
            in.pad.Rz = 1000;  // aim right
          }
          if (frames == 20) seen << "pad " << controlState->moveX << "/" << controlState->aimX;
          if (frames == 21) in.padConnected = false;
          if (frames == 40) {
            seen << ", unplugged " << controlState->moveX << "/" << controlState->aimX;
            in.keys[KEY_INPUT_A] = 1;
            in.keys[KEY_INPUT_UP] = 1;
          }
          if (frames == 60) {
            seen << ", keys " << controlState->moveX << "/" << controlState->aimY;
            in.keys[KEY_INPUT_A] = 0;
            in.keys[KEY_INPUT_UP] = 0;
            in.padConnected = true;
          }
          if (frames == 80) {
            seen << ", back " << controlState->moveX << "/" << controlState->aimX;
            in.closeRequested = true;
          }
        };
        int code = 0;
        {
          testsupport::ScopedInputSource use(input);
          code = RunGame();
        }
        std::fprintf(stderr, "%s, exit %d\n", seen.str().c_str(), code);
        std::exit(code);
      },
      ::testing::ExitedWithCode(0),
      "pad 1000/1000, unplugged 0/0, keys -1000/-1000, back 1000/1000, exit 0");
}

// ---- The window closed on every screen ---------------------------------------

// Where the window is closed, told from what the script has done so far.
enum class ClosePoint { Crawl, StartScreen, Play, Pause };

struct CloseCase {
  const char* name;
  ClosePoint point;
  const char* expected;  // what the run prints
};

class WindowCloseTest : public FaultTest, public ::testing::WithParamInterface<CloseCase> {};

// After the close, each screen still to come returns within a frame: at most
// one frame for the screen that was showing and one for each later screen.
TEST_P(WindowCloseTest, ExitsWithZeroWithinAFrame) {
  PlayDirectory play;
  const ClosePoint point = GetParam().point;
  EXPECT_EXIT(
      {
        StartHeadless();
        ScriptedInput input;
        int calls = 0;  // message checks since the crawl began
        int64_t playFrames = 0;
        int64_t lastPresented = 0;
        int pauseCalls = 0;
        int64_t pressedAt = -1;
        int64_t closedAt = -1;
        input.eachFrame = [&](ScriptedInput& in) {
          const int64_t presented = kit::PresentedFrameCount();
          const bool newFrame = presented != lastPresented;
          lastPresented = presented;
          if (closedAt >= 0) return;
          auto close = [&] {
            in.closeRequested = true;
            closedAt = presented;
          };
          // The ship is published just before the crawl: until then, tap
          // through the logo.
          if (playerShip == nullptr) {
            in.anyKey = in.anyKey == 0 ? 1 : 0;
            return;
          }
          ++calls;
          if (point == ClosePoint::Crawl) {
            in.anyKey = 0;
            if (calls == 100) close();
            return;
          }
          if (point == ClosePoint::StartScreen) {
            // One tap ends the crawl; the start screen then waits for a press.
            in.anyKey = calls == 10 ? 1 : 0;
            if (calls == 60) close();
            return;
          }
          in.anyKey = in.anyKey == 0 ? 1 : 0;
          if (pressedAt >= 0) {
            // Pressed once, then let go: the pause waits for a new press.
            in.pad.Buttons[9] = 0;
            if (++pauseCalls == 30) close();
            return;
          }
          if (gameProgress->timer == 0 || !newFrame) return;
          ++playFrames;
          if (point == ClosePoint::Play && playFrames == 50) close();
          if (point == ClosePoint::Pause && playFrames == 50) {
            in.pad.Buttons[9] = 128;
            pressedAt = presented;
          }
        };
        int code = 0;
        {
          testsupport::ScopedInputSource use(input);
          code = RunGame();
        }
        const int64_t end = kit::PresentedFrameCount();
        std::fprintf(stderr, "exit %d, frames after the close: %lld", code,
                     closedAt < 0 ? -1LL : static_cast<long long>(end - closedAt));
        // A pause holds the frames: only its dimmed picture is shown.
        if (pressedAt >= 0) {
          std::fprintf(stderr, ", frames while paused: %lld",
                       static_cast<long long>(closedAt - pressedAt));
        }
        std::fprintf(stderr, "\n");
        std::exit(code);
      },
      ::testing::ExitedWithCode(0), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowCloseTest,
    ::testing::Values(
        // The crawl's last frame, then the start screen's two.
        CloseCase{"Crawl", ClosePoint::Crawl, "exit 0, frames after the close: [0-3]\n"},
        CloseCase{"StartScreen", ClosePoint::StartScreen,
                  "exit 0, frames after the close: [0-2]\n"},
        // The loop ends before another pass.
        CloseCase{"Play", ClosePoint::Play, "exit 0, frames after the close: 0\n"},
        // The interrupted pass still presents its frame.
        CloseCase{"Pause", ClosePoint::Pause,
                  "exit 0, frames after the close: [01], "
                  "frames while paused: [12]\n"}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
