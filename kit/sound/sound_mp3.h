// MP3 decoded straight into the mixer's sample format. No SDL here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kit/sound/sound_file.h"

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

// An MP3 decoded as it plays, a piece at a time, from its file held open: the
// very samples DecodeMp3 gives, and, looped, the track's first sample again
// right after its last, with nothing between.
struct Mp3Stream;
struct Mp3StreamCloser {
  void operator()(Mp3Stream* stream) const;
};
using Mp3StreamPtr = std::unique_ptr<Mp3Stream, Mp3StreamCloser>;

// Whether the track decodes into samples at sampleRate from its start (the
// rest is decoded only as it plays); false for what DecodeMp3 refuses at once.
bool Mp3StreamsAtRate(const SharedFile& file, int sampleRate);
// A stream at the start of the track (null without a file); it keeps the file
// alive and reads it at an offset of its own, so streams of one file may play
// on any threads at once.
Mp3StreamPtr OpenMp3Stream(SharedFile file, int sampleRate);
// Fills length bytes with the next samples. Looped, the track starts again at
// its end; played once, silence follows its end. A file that fails to read
// ends the track there, looped or not.
void ReadMp3Stream(Mp3Stream& stream, uint8_t* out, size_t length, bool loop);
// Whether a stream played once has reached its end (safe from any thread).
bool Mp3StreamEnded(const Mp3Stream& stream);

}  // namespace kit::detail
