// MP3 decoded straight into the mixer's sample format. No SDL here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit::detail {

// 16-bit native-endian stereo samples at one rate, in one buffer from
// SDL_malloc (the caller owns it; release with SDL_free).
struct DecodedSamples {
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
};

// Decodes a whole MP3 held in memory into 16-bit stereo at sampleRate, growing
// one buffer in place rather than keeping the track twice while it decodes.
// False, with nothing kept, when the bytes do not decode or the track's own
// rate is not sampleRate (the mixer's decoder then resamples it).
bool DecodeMp3(const unsigned char* data, size_t size, int sampleRate, DecodedSamples& out);

}  // namespace kit::detail
