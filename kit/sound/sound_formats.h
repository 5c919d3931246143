// Recognising the two sound file formats the kit plays, from their first bytes.
#pragma once

#include <cstddef>

namespace kit::detail {

// How much of a file's start LooksLikeWave and LooksLikeMp3 look at.
constexpr size_t SoundFormatHeadBytes = 12;

// A RIFF file of form WAVE.
bool LooksLikeWave(const unsigned char* bytes, size_t size);
// Whether the WAV's data chunk is there in full: a file cut short is damaged,
// not a shorter sound.
bool WaveDataComplete(const unsigned char* bytes, size_t size);
// An MPEG audio stream: an ID3v2 tag, or a valid frame header at the very start.
bool LooksLikeMp3(const unsigned char* bytes, size_t size);

}  // namespace kit::detail
