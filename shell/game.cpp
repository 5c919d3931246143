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

// The program's single instances, alive for one run of RunGame.
struct GameInstances {
  ControlState controls{};
  PlayerShip ship{};
  Progress progress{};
  StarLayers stars{};
  HighScoreTable highScores;
};

void PrepareControls(ControlState& controls) {
  controlState = &controls;
  controls.moveX = 0;
  controls.moveY = 0;
  controls.aimX = 0;
  controls.aimY = 0;
  controls.pauseHeld = 0;
  LoadKeyConfig(controls);
  SetUseDirectInputFlag(controls.useDirectInput ? TRUE : FALSE);
}

void StartNewLevelOne(Progress& progress) {
  progress.level = 1;
  progress.timer = 0;
}

// Everything between a started kit and the first frame of play.
void StartUp(GameInstances& game) {
  SetDrawScreen(DX_SCREEN_BACK);
  ShowLogo();
  LoadResources();
  SetupAudio();
  PrepareControls(game.controls);
  game.ship = InitialShip();
  playerShip = &game.ship;
  StartNewLevelOne(game.progress);
  gameProgress = &game.progress;
  InitStarfield(game.stars);
  game.highScores.Load();
  ShowTitle();
  ShowStartScreen(game.stars);
}

// After a lost run: record its score, wait at the start screen, then set up a
// fresh run. The ship keeps its fire power and headings; shots and explosions
// still on screen run out by themselves.
void RestartAfterLostRun(GameInstances& game) {
  game.highScores.Add(score);
  game.highScores.Save();
  ShowStartScreen(game.stars);
  game.ship.x = 320.0f;
  game.ship.life = 3;
  game.ship.invulnTimer = 0;
  game.ship.y = 240.0f;
  StartNewLevelOne(game.progress);
  ClearEnemies();
  ClearPowerItems();
  score = 0;
}

void RunFrame(GameInstances& game) {
  ClearDrawScreen();
  StepStarfield(game.stars);
  SampleControls(game.controls);
  RunWaveScript(game.progress);
  SteerShip(game.ship);
  UpdateEnemies();
  MoveShots();
  MovePowerItems();
  CheckShotHits();
  CheckShipHits();
  CheckItemPickups();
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

void Unpublish() {
  controlState = nullptr;
  playerShip = nullptr;
  gameProgress = nullptr;
}

}  // namespace

int RunGame(const std::function<void()>& afterLoop) {
  ChangeWindowMode(TRUE);
  SetMainWindowText("Ferrow ver 1.00");
  if (DxLib_Init() == -1) return -1;

  GameInstances game;
  StartUp(game);
  while (ProcessMessage() == 0) RunFrame(game);
  if (afterLoop) afterLoop();

  DxLib_End();
  Unpublish();
  return 0;
}
