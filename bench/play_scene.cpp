/*
 * Starts the game headless and fills its global entity lists with fixed scenes, so that benchmarks
 * can time the shell's own update and frames on known records. StartPlay comes first, as it starts
 * the kit and makes the one PlayInstances that the other functions take. BuildScene then empties
 * the lists, reseeds the generator, resets the ship and adds the chosen scene. Running a frame
 * works on those same lists, so a caller that wants the same frame again must build the scene
 * again.
 */
#include "bench/play_scene.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "effects/explosions.h"
#include "effects/power_items.h"
#include "enemies/difficulty.h"
#include "enemies/enemy.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/shots.h"
#include "rules/damage.h"
#include "shell/screens.h"

namespace bench {

namespace {

void AddEnemy(int32_t kind, double x, double y, double heading, int32_t frameTimer,
              int32_t hp = -1) {
  // A negative hp, the default, stands for the full value of the kind.
  enemyList.push_back(std::make_unique<Enemy>(Enemy{x, y, 0.0, 0.0, kind, true, heading, frameTimer,
                                                    hp < 0 ? EnemyFullHp(kind) : hp, false}));
}

void AddBullet(int i, int phase) {
  const double x = (i * 37 + phase) % ScreenWidth;
  const double y = (i * 53 + phase) % ScreenHeight;
  // vy runs from -2.5 to 1.5 in whole steps and so is never zero: no bullet stands still.
  Enemy bullet{x, y, (i % 7) - 3.0, (i % 5) - 2.5, Bullet, true, 0.0, 5, 1, false};
  enemyList.push_back(std::make_unique<Enemy>(bullet));
}

// A power-3 fan every third frame along the aim, as far as the shots reach.
void AddShotFans(const PlayerShip& ship, int fans) {
  for (int fan = 0; fan < fans; ++fan) {
    // Each fan starts 72 pixels further out than the one before: fan 0 at the ship, fan 9 at 648.
    const double reach = 24.0 * 3 * fan;
    for (double turn : {0.0, 0.25, -0.25}) {
      SpawnShot(ship.x + reach * std::cos(turn), ship.y + reach * std::sin(turn), turn);
    }
  }
}

void ClearLists() {
  enemyList.clear();
  shotList.clear();
  explosionList.clear();
  powerItemList.clear();
}

void BuildCalm(GameInstances& game) {
  game.progress = Progress{1, WaveInPlayTimer};
  game.ship.power = 1;
  const int period = EnemyFirePeriod();
  AddEnemy(Gunner, 240.0, 120.0, 1.2, period / 3);
  AddEnemy(Gunner, 400.0, 110.0, 1.9, period / 3 + 7);
  for (int i = 0; i < 6; ++i) AddBullet(i, 11);
  for (int i = 0; i < 10; ++i) SpawnShot(game.ship.x + 24.0 * 3 * i, game.ship.y, 0.0);
}

void BuildHeaviest(GameInstances& game) {
  // Progress and power are set before the firing period is asked for and the scene is filled.
  game.progress = Progress{559, WaveInPlayTimer};
  game.ship.power = 3;
  const int period = EnemyFirePeriod();
  // The Bursters and Spiders of the patterns that hold most of them, each on
  // its firing frame: a Burster's ring at 75, a Spider's single shot at 80.
  for (int i = 0; i < 4; ++i) {
    AddEnemy(Burster, 420.0 + 40.0 * i, 90.0 + 100.0 * i, 0.4 * i, 75);
    AddEnemy(Spider, 560.0 - 30.0 * i, 60.0 + 110.0 * i, 2.0 + 0.3 * i, 80);
  }
  AddEnemy(Gunner, 320.0, 60.0, 1.5, period / 2);
  AddEnemy(Gunner, 320.0, 420.0, -1.5, period / 2);
  AddEnemy(Cruiser, 500.0, 240.0, std::numbers::pi, 10);
  AddEnemy(Chaser, 300.0, 200.0, 0.0, 10, 3);
  for (int i = 0; i < 400; ++i) AddBullet(i, 3);
  AddShotFans(game.ship, 10);
  // Explosions at every stage of their animation.
  for (int i = 0; i < 12; ++i) {
    SpawnExplosion(80.0 + 45.0 * i, 300.0 + 10.0 * (i % 3), 1.0 + 0.25 * (i % 4));
    // Sets the explosion just added, which relies on SpawnExplosion appending at the back. The
    // twelve get the frames 0, 2, 4 up to 22.
    explosionList.back()->frame = 2 * i;
  }
  for (int i = 0; i < 3; ++i) SpawnPowerItem(200.0 + 100.0 * i, 380.0, 1.0, -0.5);
}

}  // namespace

PlayInstances& StartPlay() {
  // The lambda runs on the first call only. Its object is never deleted, so the input pointer
  // given to the kit stays valid until the process ends.
  static PlayInstances* play = [] {
    // Relative paths start from the working directory, so this precedes PrepareGame and its
    // loading.
    if (chdir(FERROW_GAME_DIR) != 0) std::abort();
    kit::StartOptions options;
    options.headless = true;
    options.silent = true;
    kit::SetStartOptions(options);
    kit::SetFramePacing(false);
    if (DxLib_Init() != 0) std::abort();
    SetDrawScreen(DX_SCREEN_BACK);
    auto* made = new PlayInstances;
    made->input.padConnected = false;
    made->input.keys[KEY_INPUT_RIGHT] = 1;
    made->input.keys[KEY_INPUT_D] = 1;
    kit::SetInputSource(&made->input);
    PrepareGame(made->game);
    return made;
  }();
  return *play;
}

void BuildScene(PlayInstances& play, SceneKind kind) {
  ClearLists();
  // The seed is set before the scene is filled, so random draws made while filling it or in the
  // frame after it repeat as well.
  SRand(559);
  GameInstances& game = play.game;
  game.ship = InitialShip();
  game.ship.x = 100.0f;
  game.ship.y = 240.0f;
  game.controls.pauseHeld = 0;
  score = 12345;
  if (kind == SceneKind::Calm) {
    BuildCalm(game);
  } else {
    BuildHeaviest(game);
  }
}

void RunPlayStep(PlayInstances& play) { UpdatePlay(play.game); }

void RunWholeFrame(PlayInstances& play) { RunFrame(play.game); }

void RunStartScreenFrame(PlayInstances& play) { DrawStartFrame(play.game.stars, true); }

}  // namespace bench
