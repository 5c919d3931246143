/*
 * Fires, moves and draws the ship's shots, all held in shotList. FireShots adds one to three shots
 * along the aim, depending on fire power; MoveShots advances them and erases those that left the
 * area; DrawShots draws the rest. A shot keeps the angle it was fired with, so later aiming does
 * not bend its path. One whose alive flag is cleared between moving and drawing is erased by
 * DrawShots.
 */
#include "player/shots.h"

#include <memory>
#include <numbers>

#include "audio/audio_setup.h"
#include "controls/control_state.h"
#include "kit/kit.h"
#include "player/player_assets.h"
#include "player/ship.h"
#include "world/play_area.h"
#include "world/play_math.h"

EntityList<Shot> shotList;

namespace {

constexpr int32_t FireInterval = 3;
constexpr double ShotSpeed = 24.0;
constexpr double TwinOffset = 16.0;
constexpr double FanSpread = 0.25;

// A shot exactly on a bound stays.
bool OutsideShotArea(const Shot& shot) {
  return shot.x < -FlightMargin || shot.x > ScreenWidth + FlightMargin || shot.y < -FlightMargin ||
         shot.y > ScreenHeight + FlightMargin;
}

}  // namespace

void SpawnShot(double x, double y, double angle) {
  shotList.push_back(std::make_unique<Shot>(Shot{x, y, angle, true}));
}

void FireShots(const PlayerShip& ship) {
  const ControlState& controls = *controlState;
  if (controls.aimX == 0 && controls.aimY == 0) {
    return;
  }
  // frameCount still holds last frame's value: StepShip counts later in the frame.
  if (ship.frameCount % FireInterval != 0) {
    return;
  }
  // One sound per volley, however many shots it holds.
  PlaySoundMem(shotSound, DX_PLAYTYPE_BACK, TRUE);

  // The aim in double precision, not the float stored in aimHeading.
  const double a =
      PlayAtan2(static_cast<double>(controls.aimY), static_cast<double>(controls.aimX));
  const double x = ship.x;
  const double y = ship.y;
  constexpr double quarterTurn = std::numbers::pi / 2.0;
  switch (ship.power) {
    case 1:
      SpawnShot(x, y, a);
      break;
    case 2:
      // The twins start 16 pixels to either side of the ship, square to the aim, and fly parallel.
      // Aiming right (a = 0) puts them at y + 16 and y - 16.
      SpawnShot(x + TwinOffset * PlayCos(a + quarterTurn),
                y + TwinOffset * PlaySin(a + quarterTurn), a);
      SpawnShot(x + TwinOffset * PlayCos(a - quarterTurn),
                y + TwinOffset * PlaySin(a - quarterTurn), a);
      break;
    case 3:
      SpawnShot(x, y, a);
      SpawnShot(x, y, a + FanSpread);
      SpawnShot(x, y, a - FanSpread);
      break;
    default:
      break;
  }
}

void MoveShots() {
  for (auto it = shotList.begin(); it != shotList.end();) {
    Shot& shot = **it;
    shot.x += ShotSpeed * PlayCos(shot.angle);
    shot.y += ShotSpeed * PlaySin(shot.angle);
    if (OutsideShotArea(shot)) {
      shot.alive = false;
    }
    // erase returns the next position, so the loop header does not advance. After it, shot refers
    // to a removed element and must not be used.
    it = shot.alive ? std::next(it) : shotList.erase(it);
  }
}

void DrawShots() {
  for (auto it = shotList.begin(); it != shotList.end();) {
    const Shot& shot = **it;
    if (!shot.alive) {
      // Consumed by a hit this frame: gone before it is ever drawn there.
      it = shotList.erase(it);
      continue;
    }
    SetDrawBlendMode(DX_BLENDMODE_ADD, 255);
    DrawRotaGraph(static_cast<int>(shot.x), static_cast<int>(shot.y), 0.5, shot.angle, shotImage,
                  TRUE, FALSE);
    // The blend mode stays in force until changed, so it is put back for whatever is drawn next.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    ++it;
  }
}
