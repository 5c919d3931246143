// The MP3 decoder that fills one buffer must give the very samples the
// mixer's own loader gives.
#include "kit/sound/sound_mp3.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "sound_files.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"

namespace {

class Mp3DecodeTest : public testsupport::HeadlessKitTest {};

using testsupport::FileBytes;

// What Mix_LoadWAV_RW makes of the bytes, as the kit used to load them.
std::vector<unsigned char> MixerSamples(const std::vector<unsigned char>& bytes) {
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0);
  SDL_RWclose(stream);
  if (chunk == nullptr) return {};
  std::vector<unsigned char> samples(chunk->abuf, chunk->abuf + chunk->alen);
  Mix_FreeChunk(chunk);
  return samples;
}

TEST_F(Mp3DecodeTest, SamplesEqualTheMixersOwnLoader) {
  struct Track {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  const Track tracks[] = {
      {"the game's music", FileBytes("bgm/RIDING_BEAT.mp3")},
      {"silent frames", soundtest::MakeSilentMp3(40)},
  };
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  for (const Track& track : tracks) {
    ASSERT_FALSE(track.bytes.empty()) << track.name;
    const std::vector<unsigned char> expected = MixerSamples(track.bytes);
    ASSERT_FALSE(expected.empty()) << track.name;
    kit::detail::DecodedSamples decoded;
    ASSERT_TRUE(kit::detail::DecodeMp3(track.bytes.data(), track.bytes.size(), rate, decoded))
        << track.name;
    ASSERT_EQ(decoded.length, expected.size()) << track.name;
    EXPECT_EQ(std::memcmp(decoded.bytes, expected.data(), expected.size()), 0) << track.name;
    SDL_free(decoded.bytes);
  }
}

TEST_F(Mp3DecodeTest, RefusesWhatIsNoMp3OrNotAtTheRate) {
  const std::vector<unsigned char> mp3 = soundtest::MakeSilentMp3(10);
  std::vector<unsigned char> garbage(4096);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 131 + 7);
  kit::detail::DecodedSamples decoded;
  EXPECT_FALSE(kit::detail::DecodeMp3(garbage.data(), garbage.size(), 44100, decoded));
  EXPECT_EQ(decoded.bytes, nullptr);
  EXPECT_FALSE(kit::detail::DecodeMp3(mp3.data(), 0, 44100, decoded));
  // A 44.1 kHz track for a 48 kHz mixer: the mixer's loader resamples it.
  EXPECT_FALSE(kit::detail::DecodeMp3(mp3.data(), mp3.size(), 48000, decoded));
  EXPECT_EQ(decoded.bytes, nullptr);
}

}  // namespace
