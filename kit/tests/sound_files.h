// Small sound files written by the sound tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundtest {

// 16-bit PCM WAV. declaredDataBytes overrides the data chunk's stated size
// (to make a file whose data ends early); 0 states the real size.
std::vector<unsigned char> MakeWav(const std::vector<int16_t>& samples, int sampleRate,
                                   int channels, uint32_t declaredDataBytes = 0);
// MPEG-1 Layer III at 128 kbit/s, 44.1 kHz, stereo: frames of silence.
std::vector<unsigned char> MakeSilentMp3(int frameCount);

}  // namespace soundtest
