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

// The files that start-up loads right after the logo, for loading ahead: the
// title's picture and model, and the sounds and music of SetupAudio, each in
// the order they load.
extern const std::vector<std::string> TitleFiles;
extern const std::vector<std::string> StartupSoundFiles;
