// Volume settings from config.ini, the sound effects and the looping music.
#pragma once

#include <cstdint>

extern int32_t shotSound;
extern int32_t damageSound;
extern int32_t itemSound;
extern int32_t deathSound;
extern int32_t hitSound;
extern int32_t breakSound;
extern int32_t musicTrack;

void SetupAudio();
// Reads config.ini again and gives every sound its volume, at once (the
// page's volume sliders change the file while the game runs).
void ApplyAudioVolumes();
void LoadSoundEffects(int seLevel);
