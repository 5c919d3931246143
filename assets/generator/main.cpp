// Makes every asset of the game from the sources beside this program:
//   ferrow_asset_generator <assets source folder> <game folder>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "assets/generator/models.h"
#include "assets/generator/music.h"
#include "assets/generator/pictures.h"
#include "assets/generator/sound_effects.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <assets source folder> <game folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path sourceDir = argv[1];
  const std::filesystem::path gameDir = argv[2];
  try {
    assetgen::MakePictures(sourceDir, gameDir);
    assetgen::MakeModels(sourceDir, gameDir);
    assetgen::MakeSoundEffects(gameDir);
    assetgen::MakeMusic(sourceDir / "music" / "riding_beat.txt",
                        gameDir / "bgm" / "RIDING_BEAT.mp3");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "asset generator: %s\n", error.what());
    return 1;
  }
  return 0;
}
