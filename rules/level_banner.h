// The "LEVEL n" banner, which also counts the frames of each level's opening.
#pragma once

#include "enemies/wave_script.h"

void DrawLevelBanner(Progress& progress);
