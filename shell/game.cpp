#include "shell/game.h"

#include "audio/audio_setup.h"
#include "backdrop/starfield.h"
#include "controls/control_state.h"
#include "controls/key_config.h"
#include "controls/sampling.h"
#include "effects/explosions.h"
#include "effects/power_items.h"
#include "enemies/enemy.h"
#include "enemies/enemy_drawing.h"
#include "enemies/wave_script.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/ship.h"
#include "player/shots.h"
#include "rules/collisions.h"
#include "rules/damage.h"
#include "rules/high_score_table.h"
#include "rules/hud.h"
#include "rules/level_banner.h"
#include "shell/pause.h"
#include "shell/resources.h"
#include "shell/screens.h"

namespace {

int DINPUT_JOYSTATE::*PadAxisField(int32_t axis) {
  switch (axis) {
    case PadAxisRx:
      return &DINPUT_JOYSTATE::Rx;
    case PadAxisRy:
      return &DINPUT_JOYSTATE::Ry;
    case PadAxisRz:
      return &DINPUT_JOYSTATE::Rz;
    default:
      return &DINPUT_JOYSTATE::Z;
  }
}

void PrepareControls(ControlState& controls) {
  controlState = &controls;
  controls.moveX = 0;
  controls.moveY = 0;
  controls.aimX = 0;
  controls.aimY = 0;
  controls.pauseHeld = 0;
  LoadKeyConfig(controls);
  SetUseDirectInputFlag(controls.useDirectInput ? TRUE : FALSE);
  // The page's touch sticks aim and pause where key.ini says.
  kit::SetTouchBindings({controls.pauseButton, PadAxisField(controls.attackAxisX),
                         PadAxisField(controls.attackAxisY)});
}

void StartNewLevelOne(Progress& progress) {
  progress.level = 1;
  progress.timer = 0;
}

// After a lost run: record its score, wait at the start screen, then set up a
// fresh run. The ship keeps its fire power and headings; shots and explosions
// still on screen run out by themselves. A window closed at the start screen
// leaves the run as it finished, so that the run's end is what the game ends on.
void RestartAfterLostRun(GameInstances& game) {
  game.highScores.Add(score);
  game.highScores.Save();
  if (game.runFinished) game.runFinished();
  if (!ShowStartScreen(game.stars)) return;
  ReturnShipForNewRun(game.ship);
  StartNewLevelOne(game.progress);
  ClearEnemies();
  ClearPowerItems();
  score = 0;
}

// PrepareGame but for the images, models and star layers, which nothing shows
// before the start screen.
void PrepareSoundsAndRecords(GameInstances& game) {
  SetupAudio();
  kit::SetPageSettingsWatcher(ApplyAudioVolumes);
  PrepareControls(game.controls);
  game.ship = InitialShip();
  playerShip = &game.ship;
  StartNewLevelOne(game.progress);
  gameProgress = &game.progress;
  game.highScores.Load();
}

}  // namespace

void PrepareGame(GameInstances& game) {
  LoadResources();
  PrepareSoundsAndRecords(game);
  InitStarfield(game.stars);
}

void StartGame(GameInstances& game) {
  SetDrawScreen(DX_SCREEN_BACK);
  // Decoded while the logo shows; WAVs need the open mixer to be decoded ahead.
  kit::PreloadAssets(StartupSoundFiles);
  ShowLogo();
  PrepareSoundsAndRecords(game);
  // A star layer costs a few milliseconds, mostly fresh memory: one is made
  // after each of the title's first frames, so that the title follows the logo
  // at once, and any left before the start screen.
  game.stars.layersMade = 0;
  ShowTitle([&game] { MakeNextStarLayer(game.stars); });
  while (MakeNextStarLayer(game.stars)) {
  }
  // Loaded once the title has let go of its own picture and model, so that
  // the memory they held is used again rather than added to.
  LoadResources();
  ShowStartScreen(game.stars);
}

void UpdatePlay(GameInstances& game) {
  SampleControls(game.controls);
  RunWaveScript(game.progress);
  SteerShip(game.ship);
  UpdateEnemies();
  MoveShots();
  MovePowerItems();
  CheckShotHits();
  CheckShipHits();
  CheckItemPickups();
}

void RunFrame(GameInstances& game) {
  ClearDrawScreen();
  StepStarfield(game.stars);
  UpdatePlay(game);
  if (game.ship.life == LifeRunFinished) RestartAfterLostRun(game);
  StepShip(game.ship);
  DrawEnemies();
  DrawExplosions();
  DrawShots();
  DrawPowerItems();
  DrawLevelBanner(game.progress);
  DrawScoreText(game.highScores);
  CheckPause(game.controls);
  ScreenFlip();
}

void UnpublishGame() {
  controlState = nullptr;
  playerShip = nullptr;
  gameProgress = nullptr;
}

int RunGame(const std::function<void()>& afterLoop, const std::function<void()>& runFinished) {
  ChangeWindowMode(TRUE);
  SetMainWindowText("Ferrow ver 1.00");
  // Decoded while the kit starts and the logo shows, so that the title follows
  // the logo at once.
  kit::PreloadAssets(TitleFiles);
  if (DxLib_Init() == -1) {
    DxLib_End();
    return -1;
  }

  GameInstances game;
  game.runFinished = runFinished;
  StartGame(game);
  while (ProcessMessage() == 0) RunFrame(game);
  if (afterLoop) afterLoop();

  kit::SetPageSettingsWatcher({});
  DxLib_End();
  UnpublishGame();
  return 0;
}
