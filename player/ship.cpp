/*
 * Moves, draws and hurts the ship, with life as the state that decides what each call does.
 * SteerShip turns the controls into headings, position and shots, HitShip takes lives, and
 * StepShip counts the frame, draws, and carries a dying ship on to the end of the run. They share
 * frameCount, which times the fire, the pulse, the shaking and the length of each death state.
 * Steering comes before stepping within a frame, because FireShots expects the count of the frame
 * before.
 */
#include "player/ship.h"

#include <numbers>

#include "audio/audio_setup.h"
#include "controls/control_state.h"
#include "effects/explosions.h"
#include "kit/kit.h"
#include "player/life_line.h"
#include "player/player_assets.h"
#include "player/shots.h"
#include "world/play_math.h"

PlayerShip* playerShip = nullptr;

namespace {

constexpr float MarginLeft = 32.0f;
constexpr float MarginRight = ScreenWidth - 32.0f;
constexpr float MarginTop = 32.0f;
constexpr float MarginBottom = ScreenHeight - 32.0f;

constexpr int32_t InvulnerableFrames = 100;
constexpr int32_t DyingFrames = 200;
constexpr int32_t GameOverFrames = 200;
constexpr int32_t ExplosionInterval = 8;

// The shaking, exploding ship of the death sequence. Returns the shake offsets.
void StepDeathSequence(PlayerShip& ship, int& shakeX, int& shakeY) {
  const int n = ship.frameCount;
  // GetRand(n) gives 0 to n inclusive, so the shake widens with the count: -4 to 5 at n = 9, -100
  // to 100 at n = 200.
  shakeX = GetRand(n) - n / 2;
  shakeY = GetRand(n) - n / 2;
  if (n % ExplosionInterval == 0) {
    PlaySoundMem(damageSound, DX_PLAYTYPE_BACK, TRUE);
    SpawnExplosion(ship.x + static_cast<float>(shakeX), ship.y + static_cast<float>(shakeY), 1.0);
  }
  // StepShip looks at life again right after this call, so the game-over picture replaces the ship
  // in this same frame. The zeroed count then times that picture.
  if (n == DyingFrames) {
    ship.life = LifeGameOver;
    PlaySoundMem(deathSound, DX_PLAYTYPE_BACK, TRUE);
    ship.frameCount = 0;
  }
}

void DrawShip(const PlayerShip& ship, int shakeX, int shakeY) {
  const double pulse = 1.05 + 0.1 * PlaySin(ship.frameCount / 10.0);
  DrawRotaGraph(static_cast<int>(ship.x) + shakeX, static_cast<int>(ship.y) + shakeY, pulse, 0.0,
                shipImage, TRUE, FALSE);

  // Screen y grows downwards but model y upwards, so y and its shake are flipped: 400 on a screen
  // 480 high becomes 80. The headings below are negated for the same reason.
  const VECTOR position =
      VGet(ship.x + static_cast<float>(shakeX),
           static_cast<float>(ScreenHeight) - ship.y - static_cast<float>(shakeY), 0.0f);
  const float spin = static_cast<float>(ship.frameCount) / 30.0f;
  MV1SetPosition(shipModel, position);
  MV1SetPosition(shipModelHalf, position);
  // Each model spins about its own x axis, which points along its heading.
  MV1SetRotationXYZ(shipModel, VGet(spin, 0.0f, -ship.aimHeading));
  MV1SetRotationXYZ(shipModelHalf, VGet(-spin, 0.0f, -ship.moveHeading));
  MV1DrawModel(shipModel);
  MV1DrawModel(shipModelHalf);
}

}  // namespace

PlayerShip InitialShip() {
  const float up = static_cast<float>(-std::numbers::pi / 2.0);
  return PlayerShip{
      .x = ScreenWidth / 2.0f,
      .y = ScreenHeight / 2.0f,
      .aimHeading = up,
      .moveHeading = up,
      .frameCount = 0,
      .life = 3,
      .invulnTimer = 0,
      .power = 1,
  };
}

void ReturnShipForNewRun(PlayerShip& ship) {
  const PlayerShip fresh = InitialShip();
  ship.x = fresh.x;
  ship.y = fresh.y;
  ship.life = fresh.life;
  ship.invulnTimer = fresh.invulnTimer;
}

void SteerShip(PlayerShip& ship) {
  if (ship.life < 0) {
    return;
  }
  const ControlState& controls = *controlState;
  // A centred stick has no direction; atan2 of two zeros is 0 and would snap the heading to the
  // right.
  if (controls.aimX != 0 || controls.aimY != 0) {
    ship.aimHeading = static_cast<float>(PlayAtan2(controls.aimY, controls.aimX));
  }
  if (controls.moveX != 0 || controls.moveY != 0) {
    ship.moveHeading = static_cast<float>(PlayAtan2(controls.moveY, controls.moveX));
  }
  // The 150.0 keeps the sum in double, rounded once on storing. A stick value of 1000 moves the
  // ship 6.67 pixels.
  ship.x = static_cast<float>(ship.x + controls.moveX / 150.0);
  ship.y = static_cast<float>(ship.y + controls.moveY / 150.0);
  if (ship.x < MarginLeft) ship.x = MarginLeft;
  if (ship.x > MarginRight) ship.x = MarginRight;
  if (ship.y < MarginTop) ship.y = MarginTop;
  if (ship.y > MarginBottom) ship.y = MarginBottom;
  FireShots(ship);
}

void StepShip(PlayerShip& ship) {
  ship.frameCount += 1;
  DrawLifeText(ship);

  // While invulnerable the ship blinks: hidden whenever the timer is odd.
  if (ship.invulnTimer % 2 == 0) {
    int shakeX = 0;
    int shakeY = 0;
    if (ship.life == LifeDying) {
      StepDeathSequence(ship, shakeX, shakeY);
    }
    // Not an else: StepDeathSequence may have changed life just above.
    if (ship.life == LifeGameOver) {
      if (ship.frameCount == GameOverFrames) {
        ship.life = LifeRunFinished;
      }
      DrawRotaGraph(ScreenWidth / 2, ScreenHeight / 2, 2.0, 0.0, gameOverImage, TRUE, FALSE);
      return;
    }
    DrawShip(ship, shakeX, shakeY);
  }

  if (ship.invulnTimer != 0) {
    ship.invulnTimer -= 1;
  }
}

void HitShip() {
  PlayerShip& ship = *playerShip;
  if (ship.invulnTimer != 0 || ship.life < 0) {
    return;
  }
  PlaySoundMem(damageSound, DX_PLAYTYPE_BACK, TRUE);
  ship.life -= 1;
  if (ship.life == LifeDying) {
    // The fatal hit: the death sequence counts from here; power is kept.
    ship.frameCount = 0;
    return;
  }
  ship.invulnTimer = InvulnerableFrames;
  ship.power = 1;
}
