// A headless kit with an empty playfield and a fresh ship, for the tests of
// the ship, the shots and the rules of play. Every image, model and sound
// handle of the game starts invalid; a test gives the ones it looks at a
// plain coloured image or a short sound, so what it sees does not depend on
// the game's art.
#pragma once

#include <cstdint>
#include <functional>

#include "controls/control_state.h"
#include "enemies/enemy.h"
#include "enemies/progress.h"
#include "player/ship.h"
#include "testsupport/headless_kit.h"
#include "testsupport/images.h"

namespace testsupport {

class PlayFixture : public HeadlessKitTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // How often `sound` was played while `action` ran. The handle is valid only
  // during the action, so plays of the other sounds are not counted.
  int64_t PlaysOf(int32_t& sound, const std::function<void()>& action);

  // The back buffer pixel as 0xRRGGBB.
  static uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y); }
  static bool Lit(int x, int y) { return Pixel(x, y) != 0; }

  ControlState controls{};
  PlayerShip ship{};
  Progress progress{};

 private:
  int testSound = -1;
};

// The enemy last appended to the enemy list, made with the game's own SpawnEnemy.
Enemy& SpawnTestEnemy(int32_t kind, double x, double y, int32_t hp);

}  // namespace testsupport
