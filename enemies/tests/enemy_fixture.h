// Enemies in play on the headless kit: a ship to steer toward, a level, a
// plain picture for every kind, and a frame of update and draw passes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "enemies/enemy.h"
#include "enemies/enemy_drawing.h"
#include "enemies/progress.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "player/ship.h"
#include "testsupport/headless_kit.h"
#include "testsupport/images.h"

using testsupport::SolidImage;

class EnemyFixture : public testsupport::HeadlessKitTest {
 protected:
  void SetUp() override {
    testsupport::HeadlessKitTest::SetUp();
    SRand(20261216);
    ship = PlayerShip{320.0f, 240.0f, -1.5707963705062866f, -1.5707963705062866f, 0, 3, 0, 1};
    progress = Progress{1, WaveInPlayTimer};
    playerShip = &ship;
    gameProgress = &progress;
    for (int kind = 0; kind < 6; ++kind) {
      enemyImages[kind] = SolidImage(16, 16, GetColor(255, 255, 255));
    }
    enemyList.clear();
  }

  void TearDown() override {
    enemyList.clear();
    playerShip = nullptr;
    gameProgress = nullptr;
    for (int kind = 0; kind < 6; ++kind) enemyImages[kind] = -1;
  }

  // The enemies' share of one frame: the update pass, then the draw pass,
  // which is what advances their clocks.
  void PlayFrame() {
    ClearDrawScreen();
    UpdateEnemies();
    DrawEnemies();
  }

  // Bullets that appeared in the last frame: moved once and drawn once.
  std::vector<const Enemy*> BulletsFiredThisFrame() const {
    std::vector<const Enemy*> fresh;
    for (const auto& enemy : enemyList) {
      if (enemy->kind == Bullet && enemy->frameTimer == 1) fresh.push_back(enemy.get());
    }
    return fresh;
  }

  PlayerShip ship{};
  Progress progress{};
};
