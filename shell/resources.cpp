#include "shell/resources.h"

#include "effects/explosions.h"
#include "effects/power_items.h"
#include "enemies/enemy_drawing.h"
#include "kit/kit.h"
#include "player/player_assets.h"

int32_t titleImage = -1;
int32_t pressAnyKeyImage = -1;
int32_t pauseImage = -1;

void LoadResources() {
  LoadEnemyImages();
  LoadShotImage();
  LoadExplosionFrames();
  LoadPowerItemImage();
  LoadPlayerAssets();
  titleImage = LoadGraph("img\\title.png", FALSE);
  pressAnyKeyImage = LoadGraph("img\\press_any_key.png", FALSE);
  LoadGameOverImage();
  pauseImage = LoadGraph("img\\pause.png", FALSE);
}
