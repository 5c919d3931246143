/*
 * Loads the player's pictures and models into global handles, which hold -1 until their loader has
 * run.
 */
#include "player/player_assets.h"

#include "kit/kit.h"

int32_t shipImage = -1;
int32_t shipModel = -1;
int32_t shipModelHalf = -1;
int32_t shotImage = -1;
int32_t gameOverImage = -1;

void LoadPlayerAssets() {
  shipImage = LoadGraph("img\\player.png", FALSE);
  shipModel = MV1LoadModel("model\\player.x");
  // Copied from the first handle, so the load comes before it. Wireframe, depth and scale are then
  // set per handle.
  shipModelHalf = MV1DuplicateModel(shipModel);
  MV1SetWireFrameDrawFlag(shipModel, TRUE);
  MV1SetWireFrameDrawFlag(shipModelHalf, TRUE);
  MV1SetUseZBuffer(shipModel, FALSE);
  MV1SetUseZBuffer(shipModelHalf, FALSE);
  MV1SetScale(shipModelHalf, VGet(0.5f, 0.5f, 0.5f));
}

void LoadShotImage() { shotImage = LoadGraph("img\\shot.png", FALSE); }

void LoadGameOverImage() { gameOverImage = LoadGraph("img\\gameover.png", FALSE); }
