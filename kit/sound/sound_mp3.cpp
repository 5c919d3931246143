// MP3 with libmpg123 (the mixer's own decoder), whole or as it plays.
//
// The mixer's own loader decodes into a list of 4 kB pieces and then copies
// them into one buffer: for a 100-second track that is 17 MB twice over at the
// peak, and the freed pieces stay resident. Decoding into one buffer that
// grows in place keeps it once; decoding as it plays keeps only a piece of
// the file at a time.
#include "kit/sound/sound_mp3.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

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
// What a stream hands the decoder at a time.
constexpr size_t FeedPiece = 16 * 1024;

using Decoder = std::unique_ptr<mpg123_handle, HandleCloser>;

// A decoder that takes bytes as they are fed and gives 16-bit stereo at
// sampleRate only; null when the library cannot make one.
Decoder NewDecoder(int sampleRate) {
  int error = MPG123_OK;
  Decoder handle(mpg123_new(nullptr, &error));
  if (!handle) return nullptr;
  // The library's other defaults (gapless playback among them) stay as the
  // mixer has them; its resampler is not used.
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0.0);
  mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
  mpg123_format_none(handle.get());
  if (mpg123_format(handle.get(), sampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
      mpg123_open_feed(handle.get()) != MPG123_OK) {
    return nullptr;
  }
  return handle;
}

bool FormatIs(mpg123_handle* handle, int sampleRate) {
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  mpg123_getformat(handle, &rate, &channels, &encoding);
  return rate == sampleRate && channels == 2 && encoding == MPG123_ENC_SIGNED_16;
}

}  // namespace

struct Mp3Stream {
  // The track's file, read a piece at a time into piece.
  SharedFile file;
  std::vector<unsigned char> piece;
  int sampleRate = 0;
  Decoder decoder;
  uint64_t fed = 0;
  // The decoder has met the end of the track, or damage, or a change of
  // format: what it gave up to there is the whole track, as for DecodeMp3.
  bool trackOver = false;
  // The file failed to read: the track ends here, for good.
  bool readFailed = false;
  bool gaveSamples = false;
  std::atomic<bool> ended{false};
};

void Mp3StreamCloser::operator()(Mp3Stream* stream) const { delete stream; }

bool DecodeMp3(const unsigned char* data, size_t size, int sampleRate, DecodedSamples& out) {
  out = DecodedSamples{};
  Decoder handle = NewDecoder(sampleRate);
  if (!handle || mpg123_feed(handle.get(), data, size) != MPG123_OK) return false;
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
      if (!FormatIs(handle.get(), sampleRate)) failed = true;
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

namespace {

bool Restart(Mp3Stream& stream) {
  stream.decoder = NewDecoder(stream.sampleRate);
  stream.fed = 0;
  stream.trackOver = !stream.decoder;
  stream.gaveSamples = false;
  return !stream.trackOver;
}

enum class Feed { Fed, TrackEnd, ReadFailed };

// Hands the decoder the track's next piece.
Feed FeedNextPiece(Mp3Stream& stream) {
  const int64_t read =
      ReadFileAt(*stream.file, stream.fed, stream.piece.data(), stream.piece.size());
  if (read < 0) return Feed::ReadFailed;
  if (read == 0) return Feed::TrackEnd;
  const auto size = static_cast<size_t>(read);
  stream.fed += size;
  return mpg123_feed(stream.decoder.get(), stream.piece.data(), size) == MPG123_OK ? Feed::Fed
                                                                                   : Feed::TrackEnd;
}

// Decodes up to length bytes into out, feeding the decoder as it asks;
// returns how many it gave. Stops the track just where DecodeMp3 stops it.
size_t DecodeSome(Mp3Stream& stream, uint8_t* out, size_t length) {
  while (!stream.trackOver) {
    size_t done = 0;
    const int result = mpg123_read(stream.decoder.get(), out, length, &done);
    if (result == MPG123_NEED_MORE) {
      // At the end of the track (or of what could be read) what came with
      // this call is the last.
      const Feed fed = FeedNextPiece(stream);
      stream.trackOver = fed != Feed::Fed;
      stream.readFailed = fed == Feed::ReadFailed;
    } else if (result == MPG123_NEW_FORMAT) {
      if (!FormatIs(stream.decoder.get(), stream.sampleRate)) stream.trackOver = true;
    } else if (result != MPG123_OK) {
      // MPG123_DONE, or damage: what came with this call is the last.
      stream.trackOver = true;
    }
    if (done > 0) {
      stream.gaveSamples = true;
      return done;
    }
  }
  return 0;
}

}  // namespace

bool Mp3StreamsAtRate(const SharedFile& file, int sampleRate) {
  const Mp3StreamPtr stream = OpenMp3Stream(file, sampleRate);
  if (!stream) return false;
  uint8_t first[4];
  return DecodeSome(*stream, first, sizeof first) > 0;
}

Mp3StreamPtr OpenMp3Stream(SharedFile file, int sampleRate) {
  if (!file) return nullptr;
  Mp3StreamPtr stream(new Mp3Stream);
  stream->piece.resize(FeedPiece);
  stream->file = std::move(file);
  stream->sampleRate = sampleRate;
  if (!Restart(*stream)) return nullptr;
  return stream;
}

void ReadMp3Stream(Mp3Stream& stream, uint8_t* out, size_t length, bool loop) {
  while (length > 0 && !stream.ended.load(std::memory_order_relaxed)) {
    const size_t done = DecodeSome(stream, out, length);
    out += done;
    length -= done;
    if (!stream.trackOver) continue;
    // A track that gave nothing at all would loop on the spot for ever.
    if (!loop || !stream.gaveSamples || stream.readFailed || !Restart(stream)) {
      stream.ended.store(true, std::memory_order_relaxed);
    }
  }
  std::memset(out, 0, length);
}

bool Mp3StreamEnded(const Mp3Stream& stream) {
  return stream.ended.load(std::memory_order_relaxed);
}

}  // namespace kit::detail
