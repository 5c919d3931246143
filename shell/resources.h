// Images and models loaded once at start-up: the shell's own screens' images
// here, every other subsystem's from its owner's loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern int32_t titleImage;
extern int32_t pressAnyKeyImage;
extern int32_t pauseImage;

void LoadResources();

// Every file that start-up loads after the logo, in the order it loads them:
// the images and models of LoadResources, the sounds and music of SetupAudio
// and the title's own.
extern const std::vector<std::string> StartupAssetFiles;
