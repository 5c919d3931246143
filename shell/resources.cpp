/*
 * Loads the pictures in one pass at start-up and keeps the handles of the shell's own in globals.
 * The file lists only name what to decode early; they load nothing themselves.
 */
#include "shell/resources.h"

#include "effects/explosions.h"
#include "effects/power_items.h"
#include "enemies/enemy_drawing.h"
#include "kit/kit.h"
#include "player/player_assets.h"

// -1 until LoadResources has run, and also what LoadGraph returns for a picture it cannot load.
int32_t titleImage = -1;
int32_t pressAnyKeyImage = -1;
int32_t pauseImage = -1;

const std::vector<std::string> TitleFiles = {"img\\title_sw.png", "model\\story.mqo"};

const std::vector<std::string> StartupSoundFiles = {
    "snd\\shot.wav", "snd\\damage.wav", "snd\\item.wav",        "snd\\death.wav",
    "snd\\hit.wav",  "snd\\break.wav",  "bgm\\RIDING_BEAT.mp3",
};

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
