#include "shell/resources.h"

#include "enemies/enemy.h"
#include "kit/kit.h"

int32_t enemyImages[6] = {-1, -1, -1, -1, -1, -1};
int32_t shotImage = -1;
int32_t explosionFrames[ExplosionFrameCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t powerItemImage = -1;
int32_t shipImage = -1;
int32_t shipModel = -1;
int32_t shipModelHalf = -1;
int32_t titleImage = -1;
int32_t pressAnyKeyImage = -1;
int32_t gameOverImage = -1;
int32_t pauseImage = -1;

void LoadEnemyImages() {
  enemyImages[Gunner] = LoadGraph("img\\enemy_00.png", FALSE);
  enemyImages[Chaser] = LoadGraph("img\\enemy_01.png", FALSE);
  enemyImages[Burster] = LoadGraph("img\\enemy_02.png", FALSE);
  enemyImages[Cruiser] = LoadGraph("img\\enemy_03.png", FALSE);
  enemyImages[Spider] = LoadGraph("img\\spider.png", FALSE);
  enemyImages[Bullet] = LoadGraph("img\\bullet.png", FALSE);
}

void LoadPlayerAssets() {
  shipImage = LoadGraph("img\\player.png", FALSE);
  shipModel = MV1LoadModel("model\\player.x");
  shipModelHalf = MV1DuplicateModel(shipModel);
  MV1SetWireFrameDrawFlag(shipModel, TRUE);
  MV1SetWireFrameDrawFlag(shipModelHalf, TRUE);
  MV1SetUseZBuffer(shipModel, FALSE);
  MV1SetUseZBuffer(shipModelHalf, FALSE);
  MV1SetScale(shipModelHalf, VGet(0.5f, 0.5f, 0.5f));
}

void LoadResources() {
  LoadEnemyImages();
  shotImage = LoadGraph("img\\shot.png", FALSE);
  LoadDivGraph("img\\explode.png", ExplosionFrameCount, 8, 4, 80, 80, explosionFrames, FALSE);
  powerItemImage = LoadGraph("img\\shot_power.png", FALSE);
  LoadPlayerAssets();
  titleImage = LoadGraph("img\\title.png", FALSE);
  pressAnyKeyImage = LoadGraph("img\\press_any_key.png", FALSE);
  gameOverImage = LoadGraph("img\\gameover.png", FALSE);
  pauseImage = LoadGraph("img\\pause.png", FALSE);
}
