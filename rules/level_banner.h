// The "LEVEL n" banner, which also counts the frames of each level's opening.
#pragma once

#include <cstdint>
#include <string>

#include "enemies/progress.h"

void DrawLevelBanner(Progress& progress);

// "LEVEL " and the level number.
std::string LevelBannerText(int32_t level);
