/*
 * Computes six short mono clips sample by sample and writes them as WAV files. Each sound function
 * hands Render a lambda that turns a time into a sample, while oscillator phases, filters and
 * noise live in captured locals. The lambdas therefore depend on being called once per sample in
 * rising order of time. State and noise seeds start afresh in each function, so repeated calls
 * give the same clip.
 */
#include "assets/generator/sound_effects.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "assets/generator/synth.h"

namespace assetgen {
namespace {

// Runs a voice for the given seconds; the last 3 ms are faded so no clip ends on a step.
std::vector<float> Render(double seconds, const std::function<double(double t)>& voice) {
  const int count = static_cast<int>(seconds * SampleRate);
  const int fade = SampleRate * 3 / 1000;
  std::vector<float> samples(count);
  for (int i = 0; i < count; ++i) {
    // The factor stays at 1 until the fade begins and reaches exactly 0 on the last sample. At
    // 44100 Hz the fade would span 132 samples.
    const double edge = std::min(1.0, static_cast<double>(count - 1 - i) / fade);
    samples[i] = static_cast<float>(voice(static_cast<double>(i) / SampleRate) * edge);
  }
  return samples;
}

}  // namespace

std::vector<float> ShotSound() {
  double phase = 0;
  OnePole smooth;
  return Render(0.055, [&](double t) {
    const double frequency = 620 + 900 * Decay(t, 0.012);
    // Phase counts cycles and is summed per sample, because the pitch moves: from 1520 Hz at the
    // start to about 951 Hz after 12 ms, nearing 620 Hz.
    phase += frequency / SampleRate;
    const double tone = LowPass(smooth, TriangleWave(phase), 2500);
    return 0.32 * tone * Rise(t, 0.002) * Decay(t, 0.016);
  });
}

std::vector<float> HitSound() {
  double phase = 0;
  Noise noise{0x1234567u};
  OnePole body;
  return Render(0.09, [&](double t) {
    phase += (150 + 260 * Decay(t, 0.015)) / SampleRate;
    // The noise dies away within a few multiples of 8 ms, leaving the square wave to carry the
    // rest of the knock.
    const double knock = SquareWave(phase, 0.5) * 0.5 + NextNoise(noise) * Decay(t, 0.008);
    return 0.55 * LowPass(body, knock, 1800) * Rise(t, 0.001) * Decay(t, 0.025);
  });
}

std::vector<float> BreakSound() {
  double phase = 0;
  Noise noise{0xbeefu};
  OnePole crunch;
  StateVariable rumble;
  double held = 0;
  int holdCount = 0;
  return Render(0.6, [&](double t) {
    // Sample-and-hold noise gives the bit-crushed crackle.
    if (holdCount-- <= 0) {
      held = NextNoise(noise);
      // A value lasts one sample more than this count: 4 samples at the start, 24 at half a
      // second, so the crackle grows coarser.
      holdCount = 3 + static_cast<int>(t * 40);
    }
    phase += (40 + 120 * Decay(t, 0.06)) / SampleRate;
    const double thump = std::sin(TwoPi * phase) * Decay(t, 0.12);
    const double crackle = LowPass(crunch, held, 6000 * Decay(t, 0.2) + 300) * Decay(t, 0.16);
    // Draws from the same generator as the crackle, so changing the number or order of draws
    // alters both layers.
    const double body =
        ResonantLowPass(rumble, NextNoise(noise), 900 * Decay(t, 0.25) + 120, 0.3) * Decay(t, 0.22);
    return (0.6 * thump + 0.45 * crackle + 0.5 * body) * Rise(t, 0.001);
  });
}

std::vector<float> DamageSound() {
  double phase = 0;
  Noise noise{0x5eedu};
  OnePole tone;
  return Render(0.38, [&](double t) {
    phase += (90 + 700 * Decay(t, 0.08)) / SampleRate;
    const double buzz = SquareWave(phase, 0.3) * 0.7 + 0.3 * NextNoise(noise);
    return 0.55 * LowPass(tone, buzz, 3000) * Rise(t, 0.001) * Decay(t, 0.12);
  });
}

std::vector<float> DeathSound() {
  double phase = 0;
  double wobble = 0;
  Noise noise{0xdeadu};
  StateVariable roar;
  OnePole hiss;
  return Render(2.2, [&](double t) {
    phase += (30 + 90 * Decay(t, 0.5)) / SampleRate;
    wobble += 7.0 / SampleRate;
    const double boom = std::sin(TwoPi * phase) * Decay(t, 0.7);
    const double n = NextNoise(noise);
    const double body = ResonantLowPass(roar, n, 200 + 1800 * Decay(t, 0.35), 0.4) * Decay(t, 0.6);
    // Subtracting the low-passed noise leaves its high part. The body uses the same draw n.
    const double air = (n - LowPass(hiss, n, 3000)) * 0.2 * Decay(t, 0.25);
    // Swings between 0.7 and 1.0 seven times a second.
    const double swell = 0.85 + 0.15 * std::sin(TwoPi * wobble);
    return (0.6 * boom + 0.6 * body + air) * swell * Rise(t, 0.002);
  });
}

std::vector<float> ItemSound() {
  // C6 E6 G6 C7 in quick steps, the last one ringing.
  static constexpr double Notes[] = {84, 88, 91, 96};
  double phase = 0;
  double vibrato = 0;
  OnePole soften;
  return Render(0.42, [&](double t) {
    // Capped at the last note, which starts at 0.15 s and rings for the remaining 0.27 s.
    const int step = std::min(3, static_cast<int>(t / 0.05));
    const double local = t - step * 0.05;
    vibrato += 9.0 / SampleRate;
    phase += MidiToFrequency(Notes[step] + 0.08 * std::sin(TwoPi * vibrato)) / SampleRate;
    // Each step but the last fades out over its final 3 ms, so the steps join without a tick.
    const double stepEnd = step < 3 ? std::clamp((0.05 - local) / 0.003, 0.0, 1.0) : 1.0;
    const double envelope = (step < 3 ? Decay(local, 0.05) : Decay(local, 0.12)) * stepEnd;
    const double chime = 0.6 * SquareWave(phase, 0.25) + 0.4 * SquareWave(phase * 2, 0.5);
    // Rise takes the time within the step, so each note swells from zero where the one before has
    // faded out.
    return 0.32 * LowPass(soften, chime, 5000) * envelope * Rise(local, 0.002);
  });
}

void MakeSoundEffects(const std::filesystem::path& gameDir) {
  const std::filesystem::path snd = gameDir / "snd";
  WriteWav16(snd / "shot.wav", ShotSound());
  WriteWav16(snd / "hit.wav", HitSound());
  WriteWav16(snd / "break.wav", BreakSound());
  WriteWav16(snd / "damage.wav", DamageSound());
  WriteWav16(snd / "death.wav", DeathSound());
  WriteWav16(snd / "item.wav", ItemSound());
}

}  // namespace assetgen
