/*
 * Builds small sound files in memory for tests, as byte vectors that need no file on disk. The WAV
 * builder writes its header field by field through the little-endian helpers, then the samples;
 * the MP3 builder repeats one fixed silent frame.
 */
#include "sound_files.h"

#include <fstream>

namespace soundtest {
namespace {

// Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::vector<unsigned char>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutU16(std::vector<unsigned char>& bytes, uint16_t value) {
  bytes.push_back(static_cast<unsigned char>(value));
  bytes.push_back(static_cast<unsigned char>(value >> 8));
}

// Copies exactly four characters and no terminator, so shorter tags need padding, as in "fmt ".
void PutTag(std::vector<unsigned char>& bytes, const char* tag) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(tag[i]));
}

}  // namespace

std::vector<unsigned char> MakeWav(const std::vector<int16_t>& samples, int sampleRate,
                                   int channels, uint32_t declaredDataBytes) {
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  // A nonzero declared size changes only the header, not the samples written, so a file can claim
  // more or less data than it holds. Zero means the real size.
  uint32_t statedDataBytes = declaredDataBytes != 0 ? declaredDataBytes : dataBytes;
  std::vector<unsigned char> bytes;
  PutTag(bytes, "RIFF");
  // The 36 counts what follows this field before the samples: 4 for WAVE, 24 for the format chunk
  // and 8 for the data chunk's header. 100 samples give 236.
  PutU32(bytes, 36 + statedDataBytes);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  PutU32(bytes, 16);
  PutU16(bytes, 1);  // PCM
  PutU16(bytes, static_cast<uint16_t>(channels));
  PutU32(bytes, static_cast<uint32_t>(sampleRate));
  PutU32(bytes, static_cast<uint32_t>(sampleRate * channels * 2));
  PutU16(bytes, static_cast<uint16_t>(channels * 2));
  PutU16(bytes, 16);
  PutTag(bytes, "data");
  PutU32(bytes, statedDataBytes);
  for (int16_t sample : samples) PutU16(bytes, static_cast<uint16_t>(sample));
  return bytes;
}

std::vector<unsigned char> MakeSilentMp3(int frameCount) {
  // 144 * 128000 / 44100 bytes a frame without padding; all-zero side
  // information and main data decode to silence.
  constexpr int FrameBytes = 417;
  std::vector<unsigned char> bytes;
  for (int frame = 0; frame < frameCount; ++frame) {
    const unsigned char header[] = {0xFF, 0xFB, 0x90, 0x00};
    bytes.insert(bytes.end(), header, header + 4);
    // Zeros fill the frame to its full 417 bytes, so the next header starts where a decoder looks
    // for it.
    bytes.insert(bytes.end(), FrameBytes - 4, 0);
  }
  return bytes;
}

}  // namespace soundtest
