// Drawing of enemies and enemy bullets; also advances each enemy's clock.
#pragma once

#include <cstdint>

#include "enemies/enemy.h"

// One picture per kind, indexed by EnemyKind, loaded once at start-up.
extern int32_t enemyImages[EnemyKindCount];
void LoadEnemyImages();

void DrawEnemies();
int DrawEnemy(Enemy& enemy);
int32_t RemapClamped(int32_t v, int32_t a, int32_t b, int32_t c, int32_t d);
