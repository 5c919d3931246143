// In the browser the mixer's own MP3 decoder does all the decoding: there is
// no libmpg123 to link, and the page holds no track long enough for the
// mixer's extra copy to matter.
#include "kit/sound/sound_mp3.h"

namespace kit::detail {

bool DecodeMp3(const unsigned char*, size_t, int, DecodedSamples& out) {
  out = DecodedSamples{};
  return false;
}

}  // namespace kit::detail
