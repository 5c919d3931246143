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

// The files that start-up loads after the logo, in the order it loads them:
// the images and models of LoadResources and of the title, and the sounds and
// music of SetupAudio.
extern const std::vector<std::string> StartupPictureFiles;
extern const std::vector<std::string> StartupSoundFiles;
