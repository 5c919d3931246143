// Images and ship models loaded once at start-up.
#pragma once

#include <cstdint>

#include "effects/explosions.h"

extern int32_t enemyImages[6];  // by EnemyKind
extern int32_t shotImage;
extern int32_t explosionFrames[ExplosionFrameCount];
extern int32_t powerItemImage;
extern int32_t shipImage;
extern int32_t shipModel;
extern int32_t shipModelHalf;
extern int32_t titleImage;
extern int32_t pressAnyKeyImage;
extern int32_t gameOverImage;
extern int32_t pauseImage;

void LoadResources();
void LoadEnemyImages();
void LoadPlayerAssets();
