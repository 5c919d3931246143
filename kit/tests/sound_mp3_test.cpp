// The MP3 decoder that fills one buffer must give the very samples the
// mixer's own loader gives, and the stream decoded as it plays the very
// samples of that buffer, looped without a gap.
#include "kit/sound/sound_mp3.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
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

namespace {

// The stream read the way the mixer reads it: in pieces of changing size,
// some of a single stereo sample, some ending mid-sample.
std::vector<unsigned char> ReadInPieces(kit::detail::Mp3Stream& stream, size_t total, bool loop) {
  const size_t pieces[] = {4096, 4, 1000, 17, 4, 8192, 3, 1, 2048};
  std::vector<unsigned char> out(total);
  size_t at = 0;
  for (size_t i = 0; at < total; ++i) {
    const size_t piece = std::min(pieces[i % std::size(pieces)], total - at);
    kit::detail::ReadMp3Stream(stream, out.data() + at, piece, loop);
    at += piece;
  }
  return out;
}

TEST_F(Mp3DecodeTest, StreamLoopsTheWholeDecodeSampleExact) {
  const std::vector<unsigned char> music = FileBytes("bgm/RIDING_BEAT.mp3");
  ASSERT_FALSE(music.empty());
  kit::detail::DecodedSamples whole;
  ASSERT_TRUE(kit::detail::DecodeMp3(music.data(), music.size(), 44100, whole));
  const std::unique_ptr<uint8_t, decltype(&SDL_free)> owned(whole.bytes, SDL_free);
  auto bytes = std::make_shared<const std::vector<unsigned char>>(music);
  kit::detail::Mp3StreamPtr stream = kit::detail::OpenMp3Stream(bytes, 44100);
  ASSERT_NE(stream, nullptr);
  // Twice through and into a third time: the loop point is met twice.
  const size_t length = whole.length;
  const size_t extra = 44100 * 4;
  const std::vector<unsigned char> streamed = ReadInPieces(*stream, 2 * length + extra, true);
  for (size_t pass = 0; pass < 3; ++pass) {
    const size_t size = pass < 2 ? length : extra;
    SCOPED_TRACE(pass);
    // The first differing byte, if any, says where.
    const auto [seen, expected] =
        std::mismatch(streamed.begin() + static_cast<long>(pass * length),
                      streamed.begin() + static_cast<long>(pass * length + size), whole.bytes);
    EXPECT_EQ(seen - streamed.begin(), static_cast<long>(pass * length + size));
  }
  // The loop point itself: the last stereo sample of the track, then its first.
  EXPECT_EQ(std::memcmp(streamed.data() + length - 4, whole.bytes + length - 4, 4), 0);
  EXPECT_EQ(std::memcmp(streamed.data() + length, whole.bytes, 4), 0);
  EXPECT_FALSE(kit::detail::Mp3StreamEnded(*stream));
}

TEST_F(Mp3DecodeTest, StreamPlayedOnceEndsInSilence) {
  const std::vector<unsigned char> mp3 = soundtest::MakeSilentMp3(10);
  kit::detail::DecodedSamples whole;
  ASSERT_TRUE(kit::detail::DecodeMp3(mp3.data(), mp3.size(), 44100, whole));
  const std::unique_ptr<uint8_t, decltype(&SDL_free)> owned(whole.bytes, SDL_free);
  // Silent frames decode to zeros, so mark the bytes the stream must overwrite.
  auto stream =
      kit::detail::OpenMp3Stream(std::make_shared<const std::vector<unsigned char>>(mp3), 44100);
  ASSERT_NE(stream, nullptr);
  std::vector<unsigned char> out(whole.length + 4096, 0xAB);
  kit::detail::ReadMp3Stream(*stream, out.data(), whole.length - 4, false);
  EXPECT_FALSE(kit::detail::Mp3StreamEnded(*stream));
  kit::detail::ReadMp3Stream(*stream, out.data() + whole.length - 4, 4096 + 4, false);
  EXPECT_TRUE(kit::detail::Mp3StreamEnded(*stream));
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size()));
}

TEST_F(Mp3DecodeTest, StreamsOnlyWhatDecodesAtTheRate) {
  const std::vector<unsigned char> mp3 = soundtest::MakeSilentMp3(10);
  const std::string text = "not an mp3 at all, only words that go on for a little while";
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int rate;
    bool streams;
  };
  const Case cases[] = {
      {"a track at the rate", mp3, 44100, true},
      {"a track at another rate", mp3, 48000, false},
      {"words", std::vector<unsigned char>(text.begin(), text.end()), 44100, false},
      {"part of a frame", std::vector<unsigned char>(mp3.begin(), mp3.begin() + 200), 44100, false},
      {"nothing", {}, 44100, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::detail::Mp3StreamsAtRate(
                  std::make_shared<const std::vector<unsigned char>>(c.bytes), c.rate),
              c.streams)
        << c.name;
  }
}

}  // namespace
