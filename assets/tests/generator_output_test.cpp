// What the generator makes from the real sources: the music loops without a
// step at its seam, the explosion burns out, the sources all parse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "assets/generator/explosion.h"
#include "assets/generator/music.h"
#include "assets/generator/sound_effects.h"
#include "assets/generator/sprite_grid.h"

namespace assetgen {
namespace {

const std::filesystem::path SourceFolder = FERROW_ASSET_SOURCE_DIR;

// The largest step between neighbouring samples inside the track.
float LargestStep(const std::vector<float>& samples) {
  float largest = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
  }
  return largest;
}

TEST(MusicLoopTest, NotesRingingPastTheEndCarryOnFromTheStart) {
  // A pad chord held to the very end and an echoing lead note on the last step.
  const Song song = ParseSong(
      "tempo 150\npattern p pad\n.*8 A3+C4+E4 -*7\npattern l lead\n.*15 E5\n"
      "pattern k kick\nx . . .\nsong\n1 p l k\n",
      "n");
  const StereoTrack track = RenderSong(song);
  ASSERT_EQ(static_cast<int64_t>(track.left.size()), LoopLengthSamples(song));
  for (const std::vector<float>* channel : {&track.left, &track.right}) {
    const float seam = std::abs(channel->front() - channel->back());
    EXPECT_LE(seam, LargestStep(*channel) * 0.25f);
    // The pad's release is heard at the start of the next pass, before the kick lands.
    EXPECT_GT(std::abs(channel->front()), 1e-4f);
  }
}

TEST(MusicLoopTest, TheTrackRunsBetweenNinetySecondsAndTwoMinutesWithASmoothSeam) {
  const Song song =
      ParseSong(ReadTextFile(SourceFolder / "music" / "riding_beat.txt"), "riding_beat.txt");
  const double seconds = static_cast<double>(LoopLengthSamples(song)) / 44100.0;
  EXPECT_GE(seconds, 90.0);
  EXPECT_LE(seconds, 120.0);
  const StereoTrack track = RenderSong(song);
  float peak = 0;
  for (float s : track.left) peak = std::max(peak, std::abs(s));
  EXPECT_LT(peak, 1.0f);
  EXPECT_GT(peak, 0.5f);
  EXPECT_LE(std::abs(track.left.front() - track.left.back()), 0.05f);
  EXPECT_LE(std::abs(track.right.front() - track.right.back()), 0.05f);
}

TEST(SoundEffectTest, EveryEffectStartsAndEndsQuietAndStaysInRange) {
  struct Effect {
    const char* name;
    std::vector<float> samples;
    double maxSeconds;
  };
  const Effect effects[] = {
      {"shot", ShotSound(), 0.06},  // fired 20 times a second, it must not overlap itself much
      {"hit", HitSound(), 0.2},     {"break", BreakSound(), 1.0}, {"damage", DamageSound(), 0.5},
      {"death", DeathSound(), 3.0}, {"item", ItemSound(), 0.6},
  };
  for (const Effect& effect : effects) {
    SCOPED_TRACE(effect.name);
    ASSERT_FALSE(effect.samples.empty());
    EXPECT_LE(effect.samples.size() / 44100.0, effect.maxSeconds);
    EXPECT_LT(std::abs(effect.samples.front()), 0.05f);
    EXPECT_LT(std::abs(effect.samples.back()), 0.01f);
    float peak = 0;
    for (float s : effect.samples) peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.1f);
  }
}

TEST(ShotSoundTest, IsSofterThanTheOtherEffects) {
  auto rms = [](const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += s * s;
    return std::sqrt(sum / samples.size());
  };
  const double shot = rms(ShotSound());
  EXPECT_LT(shot, rms(HitSound()));
  EXPECT_LT(shot, rms(DamageSound()));
  EXPECT_LT(shot, rms(BreakSound()));
}

double Energy(const Image& frame) {
  double sum = 0;
  for (const Rgba& p : frame.pixels) sum += p.r + p.g + p.b;
  return sum;
}

TEST(ExplosionTest, FlashesWhiteThenBurnsOutToNothing) {
  const Image first = ExplosionFrame(0);
  const Rgba centre = PixelAt(first, ExplosionCell / 2, ExplosionCell / 2);
  EXPECT_EQ(centre.r, 255);
  EXPECT_GE(centre.b, 200);
  double peak = 0;
  for (int frame = 0; frame < ExplosionFrames; ++frame)
    peak = std::max(peak, Energy(ExplosionFrame(frame)));
  EXPECT_LT(Energy(ExplosionFrame(ExplosionFrames - 1)), peak * 0.02);
  // Cooling: the second half never flares above the first.
  EXPECT_LT(Energy(ExplosionFrame(20)), Energy(ExplosionFrame(8)));
  // Nothing reaches the cell edge, where it would be cut off.
  for (int frame = 0; frame < ExplosionFrames; ++frame) {
    const Image image = ExplosionFrame(frame);
    for (int i = 0; i < ExplosionCell; ++i) {
      EXPECT_EQ(PixelAt(image, i, 0).a, 0);
      EXPECT_EQ(PixelAt(image, 0, i).a, 0);
    }
  }
}

TEST(SourcesTest, EverySpriteParses) {
  for (const auto& entry : std::filesystem::directory_iterator(SourceFolder / "sprites")) {
    SCOPED_TRACE(entry.path().string());
    EXPECT_NO_THROW(LoadSprite(entry.path()));
  }
}

}  // namespace
}  // namespace assetgen
