// The MP3 decoder that fills one buffer must give the very samples the
// mixer's own loader gives, and the stream decoded as it plays the very
// samples of that buffer, looped without a gap, from the file as it was when
// it was opened.
#include "kit/sound/sound_mp3.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kit/core/system_calls.h"
#include "sound_files.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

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

// Streams read their track from its file held open, as the game plays it:
// each track's bytes go to a file of their own in the test's folder.
class Mp3StreamTest : public Mp3DecodeTest {
 protected:
  // Null when the file cannot be written or opened.
  kit::detail::SharedFile HeldFileOf(const std::vector<unsigned char>& bytes) {
    const std::filesystem::path path =
        directory.path() / ("track" + std::to_string(filesWritten++) + ".mp3");
    testsupport::WriteFile(path, bytes);
    return kit::detail::OpenHeldFile(path.string());
  }

 private:
  testsupport::TempDirectory directory;
  int filesWritten = 0;
};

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

TEST_F(Mp3StreamTest, StreamLoopsTheWholeDecodeSampleExact) {
  const std::vector<unsigned char> music = FileBytes("bgm/RIDING_BEAT.mp3");
  ASSERT_FALSE(music.empty());
  kit::detail::DecodedSamples whole;
  ASSERT_TRUE(kit::detail::DecodeMp3(music.data(), music.size(), 44100, whole));
  const std::unique_ptr<uint8_t, decltype(&SDL_free)> owned(whole.bytes, SDL_free);
  const kit::detail::SharedFile file = HeldFileOf(music);
  ASSERT_NE(file, nullptr);
  kit::detail::Mp3StreamPtr stream = kit::detail::OpenMp3Stream(file, 44100);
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

TEST_F(Mp3StreamTest, StreamPlayedOnceEndsInSilence) {
  const std::vector<unsigned char> mp3 = soundtest::MakeSilentMp3(10);
  kit::detail::DecodedSamples whole;
  ASSERT_TRUE(kit::detail::DecodeMp3(mp3.data(), mp3.size(), 44100, whole));
  const std::unique_ptr<uint8_t, decltype(&SDL_free)> owned(whole.bytes, SDL_free);
  const kit::detail::SharedFile file = HeldFileOf(mp3);
  ASSERT_NE(file, nullptr);
  // Silent frames decode to zeros, so mark the bytes the stream must overwrite.
  auto stream = kit::detail::OpenMp3Stream(file, 44100);
  ASSERT_NE(stream, nullptr);
  std::vector<unsigned char> out(whole.length + 4096, 0xAB);
  kit::detail::ReadMp3Stream(*stream, out.data(), whole.length - 4, false);
  EXPECT_FALSE(kit::detail::Mp3StreamEnded(*stream));
  kit::detail::ReadMp3Stream(*stream, out.data() + whole.length - 4, 4096 + 4, false);
  EXPECT_TRUE(kit::detail::Mp3StreamEnded(*stream));
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size()));
}

TEST_F(Mp3StreamTest, StreamsOnlyWhatDecodesAtTheRate) {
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
    const kit::detail::SharedFile file = HeldFileOf(c.bytes);
    ASSERT_NE(file, nullptr) << c.name;
    EXPECT_EQ(kit::detail::Mp3StreamsAtRate(file, c.rate), c.streams) << c.name;
  }
}

}  // namespace

namespace {

using testsupport::WriteFile;

// The first 64 kB of the game's music: a few seconds of sound that takes
// several pieces to feed.
std::vector<unsigned char> MusicStart() {
  std::vector<unsigned char> music = FileBytes("bgm/RIDING_BEAT.mp3");
  music.resize(std::min<size_t>(music.size(), 64 * 1024));
  return music;
}

TEST_F(Mp3DecodeTest, StreamPlaysTheFileAsItWasWhenOpened) {
  const std::vector<unsigned char> track = MusicStart();
  ASSERT_EQ(track.size(), 64u * 1024);
  kit::detail::DecodedSamples whole;
  ASSERT_TRUE(kit::detail::DecodeMp3(track.data(), track.size(), 44100, whole));
  const std::unique_ptr<uint8_t, decltype(&SDL_free)> owned(whole.bytes, SDL_free);
  const std::vector<unsigned char> expected(whole.bytes, whole.bytes + whole.length);

  struct Change {
    const char* name;
    void (*apply)(const std::filesystem::path& file);
  };
  const Change changes[] = {
      {"removed", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
      {"replaced by another track",
       [](const std::filesystem::path& file) {
         const std::filesystem::path other = file.parent_path() / "other.mp3";
         WriteFile(other, soundtest::MakeSilentMp3(20));
         std::filesystem::rename(other, file);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    testsupport::TempDirectory directory;
    const std::filesystem::path path = directory.path() / "track.mp3";
    WriteFile(path, track);
    kit::detail::SharedFile file = kit::detail::OpenHeldFile(path.string());
    ASSERT_NE(file, nullptr);
    // One stream already playing when the file changes, one started after.
    kit::detail::Mp3StreamPtr before = kit::detail::OpenMp3Stream(file, 44100);
    ASSERT_NE(before, nullptr);
    std::vector<unsigned char> first(4);
    kit::detail::ReadMp3Stream(*before, first.data(), first.size(), false);
    change.apply(path);
    kit::detail::Mp3StreamPtr after = kit::detail::OpenMp3Stream(file, 44100);
    ASSERT_NE(after, nullptr);

    std::vector<unsigned char> heard = first;
    const std::vector<unsigned char> rest = ReadInPieces(*before, expected.size() - 4, false);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE(heard == expected);
    EXPECT_TRUE(ReadInPieces(*after, expected.size(), false) == expected);
    // And nothing after the track's end.
    std::vector<unsigned char> beyond(4096, 0xAB);
    kit::detail::ReadMp3Stream(*after, beyond.data(), beyond.size(), false);
    EXPECT_TRUE(kit::detail::Mp3StreamEnded(*after));
    EXPECT_EQ(std::count(beyond.begin(), beyond.end(), 0), static_cast<long>(beyond.size()));
  }
}

// Reads of the track's file that fail while a test says so.
int readsLeftToFail = 0;

ssize_t PreadFailingWhileAsked(int file, void* out, size_t size, off_t offset) {
  if (readsLeftToFail > 0) {
    --readsLeftToFail;
    errno = EIO;
    return -1;
  }
  return ::pread(file, out, size, offset);
}

TEST_F(Mp3StreamTest, FileThatFailsToReadEndsTheLoopedTrackInSilence) {
  const std::vector<unsigned char> track = MusicStart();
  kit::detail::DecodedSamples whole;
  ASSERT_TRUE(kit::detail::DecodeMp3(track.data(), track.size(), 44100, whole));
  const std::unique_ptr<uint8_t, decltype(&SDL_free)> owned(whole.bytes, SDL_free);
  struct Failure {
    const char* name;
    int failingReads;
  };
  // A read that fails once and then works again must not start the track
  // over from the top: what a damaged disk or a lost network share gives.
  for (const Failure& failure :
       {Failure{"every later read fails", INT_MAX}, Failure{"one read fails", 1}}) {
    SCOPED_TRACE(failure.name);
    kit::detail::SharedFile file = HeldFileOf(track);
    ASSERT_NE(file, nullptr);
    kit::detail::Mp3StreamPtr stream = kit::detail::OpenMp3Stream(file, 44100);
    ASSERT_NE(stream, nullptr);
    std::vector<unsigned char> heard(2 * whole.length, 0xAB);
    kit::detail::ReadMp3Stream(*stream, heard.data(), 4, true);

    const kit::detail::SystemCalls kept = kit::detail::systemCalls;
    kit::detail::systemCalls.pread = PreadFailingWhileAsked;
    readsLeftToFail = failure.failingReads;
    kit::detail::ReadMp3Stream(*stream, heard.data() + 4, heard.size() - 4, true);
    kit::detail::systemCalls = kept;
    EXPECT_LT(readsLeftToFail, failure.failingReads) << "no read failed";
    readsLeftToFail = 0;

    EXPECT_TRUE(kit::detail::Mp3StreamEnded(*stream));
    // What was fed before the failure plays as it is, then silence to the
    // end: the track neither starts again nor leaves the buffer unwritten.
    const auto lastSound =
        std::find_if(heard.rbegin(), heard.rend(), [](unsigned char byte) { return byte != 0; });
    const size_t played = static_cast<size_t>(heard.rend() - lastSound);
    EXPECT_GT(played, 4096u);
    EXPECT_LT(played, whole.length);
    EXPECT_EQ(std::memcmp(heard.data(), whole.bytes, std::min<size_t>(played, whole.length)), 0);
  }
}

}  // namespace
