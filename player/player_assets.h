// The player's images and models, loaded once at start-up and kept for the run.
#pragma once

#include <cstdint>

extern int32_t shipImage;
extern int32_t shipModel;      // full scale, turned along the aim
extern int32_t shipModelHalf;  // half scale, turned along the movement
extern int32_t shotImage;
extern int32_t gameOverImage;

// The ship's picture and its two wireframe models.
void LoadPlayerAssets();
void LoadShotImage();
void LoadGameOverImage();
