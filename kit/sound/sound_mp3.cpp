// The mixer's own loader decodes into a list of 4 kB pieces and then copies
// them into one buffer: for a 100-second track that is 17 MB twice over at the
// peak, and the freed pieces stay resident. Decoding with libmpg123 (the
// mixer's decoder) into one buffer that grows in place keeps it once.
#include "kit/sound/sound_mp3.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

#include <memory>

namespace kit::detail {
namespace {

struct HandleCloser {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};

// Large enough that a track grows in a few dozen steps, which the C library
// serves by remapping pages rather than copying them.
constexpr size_t GrowthStep = size_t{2} << 20;
constexpr size_t ReadPiece = 64 * 1024;

}  // namespace

bool DecodeMp3(const unsigned char* data, size_t size, int sampleRate, DecodedSamples& out) {
  out = DecodedSamples{};
  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, &error));
  if (!handle) return false;
  // The library's other defaults (gapless playback among them) stay as the
  // mixer has them; its resampler is not used.
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0.0);
  mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
  mpg123_format_none(handle.get());
  if (mpg123_format(handle.get(), sampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
      mpg123_open_feed(handle.get()) != MPG123_OK ||
      mpg123_feed(handle.get(), data, size) != MPG123_OK) {
    return false;
  }
  uint8_t* buffer = nullptr;
  size_t capacity = 0;
  size_t length = 0;
  bool failed = false;
  for (;;) {
    if (capacity - length < ReadPiece) {
      auto* grown = static_cast<uint8_t*>(SDL_realloc(buffer, capacity + GrowthStep));
      if (grown == nullptr) {
        failed = true;
        break;
      }
      buffer = grown;
      capacity += GrowthStep;
    }
    size_t done = 0;
    const int result = mpg123_read(handle.get(), buffer + length, ReadPiece, &done);
    length += done;
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(handle.get(), &rate, &channels, &encoding);
      if (rate != sampleRate || channels != 2 || encoding != MPG123_ENC_SIGNED_16) failed = true;
    } else if (result == MPG123_NEED_MORE || result == MPG123_DONE) {
      break;  // every byte fed has been decoded
    } else if (result != MPG123_OK) {
      // A damaged stream keeps what decoded before the damage.
      failed = length == 0;
      break;
    }
    if (failed) break;
  }
  // Whole stereo frames only.
  length -= length % 4;
  if (failed || length == 0 || length > UINT32_MAX) {
    SDL_free(buffer);
    return false;
  }
  auto* fitted = static_cast<uint8_t*>(SDL_realloc(buffer, length));
  out.bytes = fitted != nullptr ? fitted : buffer;
  out.length = static_cast<uint32_t>(length);
  return true;
}

}  // namespace kit::detail
