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
void LoadSoundEffects(int seLevel);
