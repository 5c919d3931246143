/*
 * Tells WAV from MP3 by their opening bytes, without decoding, and walks a WAV's chunks to check
 * that its samples are all there.
 */
#include "kit/sound/sound_formats.h"

#include <cstdint>
#include <cstring>

namespace kit::detail {

bool LooksLikeWave(const unsigned char* bytes, size_t size) {
  return size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0;
}

namespace {
uint32_t ReadU32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
}  // namespace

bool WaveDataComplete(const unsigned char* bytes, size_t size) {
  if (!LooksLikeWave(bytes, size)) return false;
  size_t offset = 12;
  while (offset + 8 <= size) {
    // Held in 64 bits so that a size near 4 GiB cannot wrap the sum below.
    uint64_t chunkSize = ReadU32(bytes + offset + 4);
    // The first data chunk decides: at offset 36 with 1000 bytes, it needs a file of at least
    // 1044.
    if (std::memcmp(bytes + offset, "data", 4) == 0) return offset + 8 + chunkSize <= size;
    // Chunks are padded to an even length.
    offset += 8 + chunkSize + (chunkSize & 1);
  }
  return false;
}

bool LooksLikeMp3(const unsigned char* bytes, size_t size) {
  if (size >= 10 && std::memcmp(bytes, "ID3", 3) == 0) return true;
  if (size < 4) return false;
  // Frame header: 11 sync bits, version, layer, then bitrate and sample-rate indices.
  bool sync = bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
  int version = (bytes[1] >> 3) & 0x3;
  int layer = (bytes[1] >> 1) & 0x3;
  int bitrateIndex = bytes[2] >> 4;
  int sampleRateIndex = (bytes[2] >> 2) & 0x3;
  // The values ruled out are invalid in a frame header; FF FB 90 gives version 3, layer 1, indices
  // 9 and 0, and passes.
  return sync && version != 1 && layer != 0 && bitrateIndex != 15 && sampleRateIndex != 3;
}

}  // namespace kit::detail
