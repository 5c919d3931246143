// Images and models loaded once at start-up: the shell's own screens' images
// here, every other subsystem's from its owner's loader.
#pragma once

#include <cstdint>

extern int32_t titleImage;
extern int32_t pressAnyKeyImage;
extern int32_t pauseImage;

void LoadResources();
