/*
 * Drives the kit's sound calls from the volume curve through loading and playing to the samples
 * the mixer sends out. Most tests write a small WAV or MP3 into a temporary working folder, load
 * it to a handle, play that handle and then ask kit::detail which buffer was taken and whether it
 * still sounds. The volume and mute tests instead measure the peak of the mixed output. The mixer,
 * its mute state and its play counter belong to the whole process, so the fixture halts all
 * channels around each test, and tests that restart the sound or switch a decoding mode put it
 * back.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/sound/sound_internal.h"
#include "sound_files.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

using soundtest::MakeSilentMp3;
using soundtest::MakeWav;
using testsupport::WriteFile;

// ---- The volume curve ---------------------------------------------------

struct VolumeCase {
  int level;
  double gainDb;
};

// The expected decibels are 50 log10(level / 255), held between -100 and 0. Level 127 gives 50 x
// -0.30274 = -15.137, level 1 gives -120.3 and is raised to -100, and 300 counts as 255.
TEST(VolumeCurve, GainInDecibelsFollowsTheCurveWithItsFloor) {
  const VolumeCase cases[] = {
      {1, -100.0},    // -120.3 below the floor
      {2, -100.0},    // -105.2 below the floor: a music volume of 1 percent
      {3, -96.4709},  // just above the floor
      {127, -15.1368}, {191, -6.2753}, {254, -0.0853}, {255, 0.0}, {300, 0.0},
  };
  for (const VolumeCase& c : cases) {
    EXPECT_NEAR(kit::detail::VolumeGainDb(c.level), c.gainDb, 0.0001) << "level " << c.level;
    // Decibels turn into a factor for the samples by 10 ^ (dB / 20), so -15.1368 dB is about
    // 0.175.
    EXPECT_NEAR(kit::detail::VolumeLinearGain(c.level), std::pow(10.0, c.gainDb / 20.0), 1e-5)
        << "level " << c.level;
  }
}

// Level 0 is not held at the floor: level 1 still has a gain of 0.00001, while 0 and below give
// exactly 0 and minus infinity. isinf accepts either sign, hence the second condition.
TEST(VolumeCurve, ZeroAndBelowAreSilence) {
  for (int level : {0, -1, -300}) {
    EXPECT_EQ(kit::detail::VolumeLinearGain(level), 0.0) << "level " << level;
    EXPECT_TRUE(std::isinf(kit::detail::VolumeGainDb(level)) &&
                kit::detail::VolumeGainDb(level) < 0)
        << "level " << level;
  }
}

TEST(VolumeCurve, NeverGetsQuieterAsTheLevelRises) {
  // Running on to 300 covers the capped levels too. Neighbours may be equal, as levels 1 and 2
  // share the floor and those from 255 up share full gain.
  for (int level = 0; level < 300; ++level) {
    EXPECT_LE(kit::detail::VolumeLinearGain(level), kit::detail::VolumeLinearGain(level + 1))
        << "level " << level;
  }
}

// ---- Loading and playing ---------------------------------------------------

std::vector<int16_t> Constant(int16_t value, int count) {
  return std::vector<int16_t>(static_cast<size_t>(count), value);
}

class SoundTest : public testsupport::HeadlessKitTest {
 protected:
  // The base class goes first, as it sets up the kit; then whatever still sounds on any channel
  // (-1 means all) is stopped, so it cannot add to a measured peak.
  void SetUp() override {
    testsupport::HeadlessKitTest::SetUp();
    Mix_HaltChannel(-1);
  }
  void TearDown() override { Mix_HaltChannel(-1); }

  // A sound of the given length in milliseconds at 44.1 kHz, mono.
  int LoadTone(const std::string& name, int milliseconds, int16_t value = 8000) {
    // Multiplying before dividing keeps short lengths exact: 50 ms is 44100 x 50 / 1000 = 2205
    // samples. The product fits an int up to 48695 ms.
    WriteFile(name, MakeWav(Constant(value, 44100 * milliseconds / 1000), 44100, 1));
    return LoadSoundMem(name.c_str(), 3, -1);
  }

  // Tests name their files without a folder, so this must exist before a test body writes one. As
  // a member it is made anew for each test.
  testsupport::TempWorkingDirectory directory;
};

// Waits until the buffer stops, for at most the given time; true when it stopped.
bool WaitUntilStopped(int handle, int buffer, int milliseconds) {
  Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(milliseconds);
  while (SDL_GetTicks64() < deadline) {
    if (!kit::detail::SoundBufferPlaying(handle, buffer)) return true;
    SDL_Delay(10);
  }
  // One last look after the deadline, so that a sound that ended during the final 10 ms sleep
  // still counts as stopped.
  return !kit::detail::SoundBufferPlaying(handle, buffer);
}

TEST_F(SoundTest, SilentKitStillDecodesWavAndMp3) {
  EXPECT_FALSE(kit::detail::SoundAudible());
  WriteFile("tone.wav", MakeWav(Constant(1000, 2205), 22050, 1));
  WriteFile("music.mp3", MakeSilentMp3(40));
  EXPECT_NE(LoadSoundMem("tone.wav", 3, -1), -1);
  EXPECT_NE(LoadSoundMem("music.mp3", 3, -1), -1);
}

TEST_F(SoundTest, PathsWithABackslashFindTheFile) {
  std::filesystem::create_directory("snd");
  WriteFile("snd/shot.wav", MakeWav(Constant(1000, 4410), 22050, 2));
  // The literal holds a single backslash. On Linux that is an ordinary character in a file name,
  // so the loader has to turn it into a slash to reach the folder.
  EXPECT_NE(LoadSoundMem("snd\\shot.wav", 3, -1), -1);
}

// Each file fails at a different depth: no bytes, no known tag, a header that breaks off, less
// data than the header states, or a tag with no audio behind it. All must end in -1, the same
// answer as for a missing file or a null name.
TEST_F(SoundTest, BrokenFilesGiveNoHandle) {
  std::vector<unsigned char> wav = MakeWav(Constant(1000, 22050), 22050, 1);
  std::vector<unsigned char> mp3 = MakeSilentMp3(40);
  struct BrokenFile {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  const std::string garbage = "this is not a sound file, just some text that goes on a while";
  std::vector<BrokenFile> files = {
      {"empty.wav", {}},
      {"garbage.wav", std::vector<unsigned char>(garbage.begin(), garbage.end())},
      {"garbage.mp3", std::vector<unsigned char>(garbage.begin(), garbage.end())},
      {"header_only.wav", std::vector<unsigned char>(wav.begin(), wav.begin() + 20)},
      {"data_cut_short.wav", std::vector<unsigned char>(wav.begin(), wav.begin() + 1000)},
      {"riff_but_not_wave.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
      {"frame_header_only.mp3", std::vector<unsigned char>(mp3.begin(), mp3.begin() + 4)},
      {"part_of_a_frame.mp3", std::vector<unsigned char>(mp3.begin(), mp3.begin() + 200)},
      {"id3_tag_only.mp3", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}},
  };
  // A WAV whose format chunk says zero channels.
  std::vector<unsigned char> noChannels = wav;
  // Byte 22 is the low half of the little-endian 16-bit channel count. The high half is already 0
  // in a mono file, so clearing this one byte makes the count 0.
  noChannels[22] = 0;
  files.push_back({"no_channels.wav", noChannels});
  // A WAV with its tag intact and the rest noise.
  std::vector<unsigned char> noise = wav;
  unsigned int seed = 12345;
  // The first 12 bytes are RIFF, the size and WAVE; keeping them leads the loader past the tag
  // check and into chunks that make no sense.
  for (size_t i = 12; i < noise.size(); ++i) {
    // The fixed seed gives the same noise on every run, and unsigned arithmetic wraps without
    // undefined behaviour. Bits 16 to 23 are used below because the low bits of such a generator
    // repeat quickly.
    seed = seed * 1103515245u + 12345u;
    noise[i] = static_cast<unsigned char>(seed >> 16);
  }
  files.push_back({"noise_after_tag.wav", noise});

  for (const BrokenFile& file : files) {
    WriteFile(file.name, file.bytes);
    EXPECT_EQ(LoadSoundMem(file.name, 3, -1), -1) << file.name;
  }
  EXPECT_EQ(LoadSoundMem("missing.wav", 3, -1), -1);
  EXPECT_EQ(LoadSoundMem(nullptr, 3, -1), -1);
}

TEST_F(SoundTest, InvalidHandlesDoNothing) {
  int handle = LoadTone("tone.wav", 100);
  ASSERT_NE(handle, -1);
  // handle + 1 is invalid only while handle is the newest load, so load nothing between that and
  // this loop.
  for (int invalid : {-1, 0, handle + 1, handle + 1000}) {
    EXPECT_EQ(ChangeVolumeSoundMem(127, invalid), -1) << invalid;
    EXPECT_EQ(PlaySoundMem(invalid, DX_PLAYTYPE_BACK, TRUE), -1) << invalid;
    EXPECT_EQ(kit::detail::LastPlayedBuffer(invalid), -1) << invalid;
  }
  // The valid handle must still answer after all the refused calls.
  EXPECT_EQ(ChangeVolumeSoundMem(127, handle), 0);
}

TEST_F(SoundTest, PlaysUseTheThreeBuffersInTurn) {
  int handle = LoadTone("long.wav", 3000);
  ASSERT_NE(handle, -1);
  EXPECT_EQ(kit::detail::LastPlayedBuffer(handle), -1);
  // The counter may already hold plays from earlier tests, so only its growth is compared.
  int64_t playsBefore = kit::detail::SoundPlayCount();
  // Play n, counted from 0, takes buffer n % 3. The tone lasts 3 seconds so that the first buffers
  // are still sounding when they are checked below.
  const int expectedBuffers[] = {0, 1, 2, 0, 1, 2, 0};
  for (int expected : expectedBuffers) {
    ASSERT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_BACK, TRUE), 0);
    EXPECT_EQ(kit::detail::LastPlayedBuffer(handle), expected);
  }
  EXPECT_EQ(kit::detail::SoundPlayCount() - playsBefore, 7);
  // All three sound at once: a fourth play took the first buffer over.
  for (int buffer = 0; buffer < 3; ++buffer) {
    EXPECT_TRUE(kit::detail::SoundBufferPlaying(handle, buffer)) << buffer;
  }
  EXPECT_FALSE(kit::detail::SoundBufferPlaying(handle, 3));
}

TEST_F(SoundTest, BufferCountOutOfRangeStillRotates) {
  WriteFile("tone.wav", MakeWav(Constant(1000, 44100), 44100, 1));
  struct BufferCase {
    int bufferNum;
    std::vector<int> buffers;
  };
  // Counts below 1 behave as a single buffer, so every play restarts buffer 0; the rotation must
  // not divide by zero or yield a negative index.
  const BufferCase cases[] = {
      {1, {0, 0, 0}},
      {0, {0, 0, 0}},
      {-4, {0, 0}},
      {2, {0, 1, 0, 1}},
  };
  for (const BufferCase& c : cases) {
    // Each load starts its own rotation at buffer 0, even though the file is the same every time.
    int handle = LoadSoundMem("tone.wav", c.bufferNum, -1);
    ASSERT_NE(handle, -1) << c.bufferNum;
    for (int expected : c.buffers) {
      ASSERT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_BACK, TRUE), 0) << c.bufferNum;
      EXPECT_EQ(kit::detail::LastPlayedBuffer(handle), expected) << c.bufferNum;
    }
  }
}

TEST_F(SoundTest, HandlesKeepTheirOwnBuffers) {
  int first = LoadTone("first.wav", 3000);
  int second = LoadTone("second.wav", 3000);
  ASSERT_NE(first, -1);
  ASSERT_NE(second, -1);
  PlaySoundMem(first, DX_PLAYTYPE_BACK, TRUE);
  PlaySoundMem(first, DX_PLAYTYPE_BACK, TRUE);
  PlaySoundMem(second, DX_PLAYTYPE_BACK, TRUE);
  // Two plays bring the first handle to buffer 1, while the second handle starts at 0: the
  // position in the rotation is kept per handle, not shared.
  EXPECT_EQ(kit::detail::LastPlayedBuffer(first), 1);
  EXPECT_EQ(kit::detail::LastPlayedBuffer(second), 0);
  EXPECT_TRUE(kit::detail::SoundBufferPlaying(second, 0));
  EXPECT_FALSE(kit::detail::SoundBufferPlaying(second, 1));
}

TEST_F(SoundTest, OncePlaysEndAndLoopsGoOn) {
  // WAVs play from memory; MP3s (here about a quarter of a second) as they decode.
  WriteFile("short.mp3", MakeSilentMp3(10));
  const std::pair<int, int> pairs[] = {
      {LoadTone("once.wav", 50), LoadTone("looped.wav", 50)},
      {LoadSoundMem("short.mp3", 3, -1), LoadSoundMem("short.mp3", 3, -1)},
  };
  for (const auto& [once, looped] : pairs) {
    ASSERT_NE(once, -1);
    ASSERT_NE(looped, -1);
    ASSERT_EQ(PlaySoundMem(once, DX_PLAYTYPE_BACK, TRUE), 0);
    ASSERT_EQ(PlaySoundMem(looped, DX_PLAYTYPE_LOOP, TRUE), 0);
    EXPECT_TRUE(WaitUntilStopped(once, 0, 3000)) << once;
    // 600 ms is twelve lengths of the WAV and over two of the MP3 (10 frames x 1152 samples /
    // 44100 = 261 ms), so a loop that ended after one pass would be noticed.
    EXPECT_FALSE(WaitUntilStopped(looped, 0, 600)) << looped;
    Mix_HaltChannel(-1);
  }
}

TEST_F(SoundTest, MusicPlaysOnWhenItsFileIsRemovedOrReplaced) {
  struct Change {
    const char* name;
    void (*apply)();
  };
  const Change changes[] = {
      {"removed", [] { std::filesystem::remove("music.mp3"); }},
      {"replaced by text",
       [] {
         WriteFile("other.mp3", std::string("not a sound at all"));
         // Renaming swaps only the directory entry, so a descriptor opened earlier still reads the
         // old bytes. Writing into music.mp3 directly would change the very file that is held
         // open.
         std::filesystem::rename("other.mp3", "music.mp3");
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // Written again for every case, because the previous change removed or replaced it.
    WriteFile("music.mp3", MakeSilentMp3(40));
    const int handle = LoadSoundMem("music.mp3", 3, -1);
    ASSERT_NE(handle, -1);
    change.apply();
    ASSERT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_LOOP, TRUE), 0);
    EXPECT_FALSE(WaitUntilStopped(handle, 0, 600));
    Mix_HaltChannel(-1);
  }
}

// How many of the process's open files are the file at path.
int TimesOpen(const std::filesystem::path& path) {
  // The links in /proc/self/fd hold absolute, resolved paths, so the path must be brought to that
  // form to compare equal. The file has to exist, or canonical throws.
  const std::filesystem::path file = std::filesystem::canonical(path);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // With an error code, a descriptor that can't be read gives an empty path instead of an
    // exception, and an empty path never matches.
    if (std::filesystem::read_symlink(entry.path(), error) == file) ++count;
  }
  return count;
}

TEST_F(SoundTest, OnlyAStreamedMp3KeepsItsFileOpenAndOnlyUntilTheKitStops) {
  std::vector<unsigned char> mp3 = MakeSilentMp3(40);
  WriteFile("music.mp3", mp3);
  WriteFile("ahead.mp3", mp3);
  WriteFile("tone.wav", MakeWav(Constant(1000, 4410), 44100, 1));
  WriteFile("broken.mp3", std::vector<unsigned char>(mp3.begin(), mp3.begin() + 200));
  WriteFile("whole.mp3", mp3);
  kit::PreloadAssets({"ahead.mp3", "tone.wav"});
  struct Load {
    const char* name;
    bool loads;
    // 1 for an MP3 that is decoded while it plays, preloaded or not; 0 for a WAV, for a failed
    // load and for an MP3 decoded whole.
    int timesOpen;
  };
  const Load loads[] = {
      {"music.mp3", true, 1},   {"ahead.mp3", true, 1}, {"tone.wav", true, 0},
      {"broken.mp3", false, 0}, {"whole.mp3", true, 0},
  };
  for (const Load& load : loads) {
    // The setting is global, so it is switched on for this one load and off again right after. The
    // std::string makes == compare text rather than pointers.
    kit::DecodeMp3sWhole(std::string(load.name) == "whole.mp3");
    const int handle = LoadSoundMem(load.name, 3, -1);
    kit::DecodeMp3sWhole(false);
    EXPECT_EQ(handle != -1, load.loads) << load.name;
    // Every play reads the one file.
    for (int play = 0; play < 4; ++play) PlaySoundMem(handle, DX_PLAYTYPE_LOOP, TRUE);
    EXPECT_EQ(TimesOpen(load.name), load.timesOpen) << load.name;
  }
  // Loops are still playing here, and stopping must release their files as well. The sound is
  // started again before counting, which also gives TearDown a running mixer.
  kit::detail::StopSound();
  kit::detail::StartSound(true);
  for (const Load& load : loads) EXPECT_EQ(TimesOpen(load.name), 0) << load.name;
}

TEST_F(SoundTest, UnknownPlayTypeIsRefused) {
  int handle = LoadTone("tone.wav", 100);
  ASSERT_NE(handle, -1);
  EXPECT_EQ(PlaySoundMem(handle, 7, TRUE), -1);
  // The refusal comes before a buffer is taken, so the handle still counts as never played.
  EXPECT_EQ(kit::detail::LastPlayedBuffer(handle), -1);
}

// The loudest sample the mixer sends out over a few periods, from now on.
int PeakOverNextPeriods() {
  // Each TakeOutputLevel reports the periods mixed since the last call and their peak, so the
  // lambda adds up the periods and keeps the largest peak. The 5 second limit keeps a stalled
  // mixer from hanging the test.
  auto waitPeriods = [](int64_t count) {
    const Uint64 deadline = SDL_GetTicks64() + 5000;
    int64_t periods = 0;
    int peak = 0;
    while (periods < count && SDL_GetTicks64() < deadline) {
      SDL_Delay(5);
      const kit::OutputLevel level = kit::TakeOutputLevel();
      periods += level.periods;
      peak = std::max(peak, level.peak);
    }
    return peak;
  };
  // Thrown away: these periods may still hold sound from before the caller's last change.
  waitPeriods(2);
  return waitPeriods(4);
}

TEST_F(SoundTest, VolumeScalesTheSamplesByTheCurve) {
  // Every sample has the same value, so the peak doesn't depend on which part of the tone a period
  // catches.
  int handle = LoadTone("steady.wav", 3000, 16000);
  ASSERT_NE(handle, -1);
  // Three buffers of the same tone of 16000 play on top of each other, each
  // scaled by (level / 255) ^ 2.5, the curve's 50 log10(level / 255) dB.
  struct Step {
    int level;
    int expectedPeak;
  };
  const Step steps[] = {
      {255, 32767},  // 48000, clipped
      {127, 8400},   // 3 x 2800.8
      {191, 23304},  // 3 x 7768.8
      {0, 0},
  };
  for (const Step& step : steps) {
    ChangeVolumeSoundMem(step.level, handle);
    // Restarting each time: the gain must survive a buffer being stopped.
    for (int play = 0; play < 3; ++play) PlaySoundMem(handle, DX_PLAYTYPE_LOOP, TRUE);
    // The table adds whole samples, 3 x 2800 = 8400 for level 127, where the exact sum is 8402.4;
    // the tolerance of 6 covers rounding in each buffer.
    EXPECT_NEAR(PeakOverNextPeriods(), step.expectedPeak, 6) << "level " << step.level;
    Mix_HaltChannel(-1);
  }
}

SDL_KeyboardEvent KeyEvent(Uint32 type, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE,
                           Uint8 repeat = 0) {
  // Zeroes the fields that aren't set below; state follows from type so that the two cannot
  // disagree.
  SDL_KeyboardEvent key{};
  key.type = type;
  key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  key.repeat = repeat;
  key.keysym.scancode = scancode;
  key.keysym.mod = modifiers;
  return key;
}

TEST_F(SoundTest, TheMKeyMutesTheOutputAndBringsItBack) {
  int handle = LoadTone("steady.wav", 3000, 16000);
  ASSERT_NE(handle, -1);
  ChangeVolumeSoundMem(255, handle);
  ASSERT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_LOOP, TRUE), 0);
  EXPECT_NEAR(PeakOverNextPeriods(), 16000, 6);

  struct Press {
    const char* name;
    SDL_KeyboardEvent key;
    bool taken;
    bool mutedAfter;
  };
  // The order matters: each press starts from the mute state the one before left. A repeat is
  // taken but doesn't toggle, or holding M would switch the sound on and off.
  const Press presses[] = {
      {"M mutes", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_M), true, true},
      {"its repeat changes nothing", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_M, KMOD_NONE, 1), true,
       true},
      {"its release changes nothing", KeyEvent(SDL_KEYUP, SDL_SCANCODE_M), true, true},
      {"Ctrl+M is not the kit's", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_M, KMOD_LCTRL), false, true},
      {"another key is not the kit's", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_N), false, true},
      {"M again brings the sound back", KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_M), true, false},
  };
  for (const Press& press : presses) {
    EXPECT_EQ(kit::detail::HandleSoundKey(press.key), press.taken) << press.name;
    EXPECT_EQ(kit::detail::OutputMuted(), press.mutedAfter) << press.name;
    if (press.mutedAfter) {
      EXPECT_EQ(PeakOverNextPeriods(), 0) << press.name;
    } else {
      // Nothing is played again after the first play, so the returning 16000 shows that the loop
      // ran on while muted.
      EXPECT_NEAR(PeakOverNextPeriods(), 16000, 6) << press.name;
    }
  }
  Mix_HaltChannel(-1);
}

TEST_F(SoundTest, NoSoundDeviceFallsBackToSilentOutput) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // Copied before setenv, which may invalidate the text that getenv pointed to. Later, previous is
  // only compared with null, to tell an unset variable from an empty one.
  std::string previousDriver = previous != nullptr ? previous : "";
  // SDL reads the driver name when audio is initialised, so the sound has to be stopped before the
  // variable changes and started after it.
  kit::detail::StopSound();
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  kit::detail::StartSound(false);
  EXPECT_FALSE(kit::detail::SoundAudible());
  int handle = LoadTone("tone.wav", 100);
  EXPECT_NE(handle, -1);
  EXPECT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_BACK, TRUE), 0);
  EXPECT_EQ(kit::detail::LastPlayedBuffer(handle), 0);

  // The same order on the way back: stop, restore or remove the variable, then start as the other
  // tests expect.
  kit::detail::StopSound();
  if (previous != nullptr) {
    setenv("SDL_AUDIODRIVER", previousDriver.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  kit::detail::StartSound(true);
}

}  // namespace
