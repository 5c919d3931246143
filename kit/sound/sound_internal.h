// What the sound part offers the rest of the kit: its start-up and shutdown,
// and the inner workings that the kit's tests look at. No SDL here.
// Nothing outside kit/ includes this, but tests.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

namespace kit::detail {

// Opens the sound device, or the silent output.
void StartSound(bool silent);
void StopSound();
// The M key, the kit's own on the desktop (the game has no M): its first
// press mutes the output and the next brings the sound back, until the kit
// stops. True when the key was M. In a browser the page mutes
// and this takes nothing.
bool HandleSoundKey(const SDL_KeyboardEvent& key);
bool OutputMuted();

// The gain of a ChangeVolumeSoundMem level in decibels: 50 * log10(level / 255),
// never below -100 dB, 0 dB from 255 up. Level 0 and below is silence (minus infinity).
double VolumeGainDb(int level);
// The same gain as a factor on the samples: 0 for silence, 1 for full volume.
double VolumeLinearGain(int level);

// The play buffer (0, 1, 2, ...) that the last PlaySoundMem on the handle used,
// or -1 when the handle is invalid or has not been played yet.
int LastPlayedBuffer(int handle);
// Whether that buffer of the handle is sounding now (always false on the silent output).
bool SoundBufferPlaying(int handle, int buffer);
// Whether sound goes to a real device (false on the silent output).
bool SoundAudible();
// Plays started since the kit started, on any handle.
int64_t SoundPlayCount();

}  // namespace kit::detail
