// In the browser the mixer's own MP3 decoder does all the decoding, the whole
// track at load: there is no libmpg123 to link. Nothing here decodes, so the
// sound part always takes the mixer's path.
#include "kit/sound/sound_mp3.h"

namespace kit::detail {

struct Mp3Stream {};

void Mp3StreamCloser::operator()(Mp3Stream* stream) const { delete stream; }

bool DecodeMp3(const unsigned char*, size_t, int, DecodedSamples& out) {
  out = DecodedSamples{};
  return false;
}

bool Mp3StreamsAtRate(const SharedFile&, int) { return false; }

Mp3StreamPtr OpenMp3Stream(SharedFile, int) { return nullptr; }

void ReadMp3Stream(Mp3Stream&, uint8_t* out, size_t length, bool) {
  for (size_t i = 0; i < length; ++i) out[i] = 0;
}

bool Mp3StreamEnded(const Mp3Stream&) { return true; }

}  // namespace kit::detail
