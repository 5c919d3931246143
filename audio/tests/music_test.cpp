// The music as a player hears it: what the mixer sends out after SetupAudio,
// with a short steady tone standing in for the game's track.
#include "assets/generator/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "assets/generator/synth.h"
#include "audio/audio_setup.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

// The tone's peak on the 16-bit output. Through the MP3 coder it comes back
// within a few percent of this; the cases lie much further apart.
constexpr int Amplitude = 16000;

// A sine of 441 Hz (whole periods, so it loops without a click) on both channels.
void WriteToneMp3(const std::filesystem::path& path, double seconds) {
  assetgen::StereoTrack track;
  const int samples = static_cast<int>(seconds * assetgen::SampleRate);
  for (int i = 0; i < samples; ++i) {
    const float value = static_cast<float>(
        Amplitude / 32768.0 * std::sin(assetgen::TwoPi * 441.0 * i / assetgen::SampleRate));
    track.left.push_back(value);
    track.right.push_back(value);
  }
  assetgen::EncodeMp3(track, path);
}

// The loudest output sample over the next mixer periods, after skipping some.
int PeakOfOutput(int skipPeriods, int periods) {
  auto listen = [](int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int64_t heard = 0;
    int peak = 0;
    while (heard < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const kit::OutputLevel level = kit::TakeOutputLevel();
      heard += level.periods;
      peak = std::max(peak, level.peak);
    }
    return peak;
  };
  listen(skipPeriods);
  return listen(periods);
}

// What a player hears after SetupAudio with this config.ini, checked in a
// child process: the game sets up its audio once per process (the music is
// loaded only the first time, and every set-up starts it on another play
// buffer), so each case starts afresh.
void ListenAndExit(const std::string& config, int skipPeriods, int expectedPeak) {
  testsupport::EnsureHeadlessKit();
  testsupport::WriteFile("config.ini", config);
  SetupAudio();
  if (musicTrack == -1) {
    std::fprintf(stderr, "the tone did not load\n");
    std::exit(1);
  }
  const int peak = PeakOfOutput(skipPeriods, 6);
  if (std::abs(peak - expectedPeak) <= Amplitude / 10) {
    std::fprintf(stderr, "heard as expected\n");
  } else {
    std::fprintf(stderr, "heard a peak of %d, not %d\n", peak, expectedPeak);
  }
  std::exit(0);
}

// Runs in an empty directory whose bgm folder holds the tone; the effects are
// missing, so the music is all there is to hear. The kit starts only in the
// children.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    WriteToneMp3("bgm/RIDING_BEAT.mp3", 0.3);
  }

  testsupport::TempWorkingDirectory directory;
};

TEST_F(MusicTest, PlaysAtTheMusicVolumeOfConfigIni) {
  struct Case {
    const char* config;
    int expectedPeak;
  };
  // Level = volume x 255 / 100; the kit's gain is (level / 255) ^ 2.5.
  const Case cases[] = {
      {"BGM_VOLUME=100\nSE_VOLUME=0\n", Amplitude},  // level 255: full
      {"BGM_VOLUME=50\nSE_VOLUME=100\n", 2801},      // level 127: -15.1 dB
      {"BGM_VOLUME=0\nSE_VOLUME=100\n", 0},          // silent
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(ListenAndExit(c.config, 4, c.expectedPeak), ::testing::ExitedWithCode(0),
                "heard as expected")
        << c.config;
  }
}

TEST_F(MusicTest, LoopsForAsLongAsTheGameRuns) {
  // The tone lasts 0.3 s, thirteen mixer periods; listen after four times that.
  EXPECT_EXIT(ListenAndExit("BGM_VOLUME=100\nSE_VOLUME=100\n", 52, Amplitude),
              ::testing::ExitedWithCode(0), "heard as expected");
}

}  // namespace
