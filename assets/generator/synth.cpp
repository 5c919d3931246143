/*
 * Supplies the building blocks of the synth: oscillators, noise, filters, envelopes and a 16-bit
 * WAV writer. Oscillators take a phase in cycles and use only its fraction, so callers may let it
 * grow. Noise and filters advance the state passed to them by one sample per call.
 */
#include "assets/generator/synth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace assetgen {

// Note 69 is 440 Hz and 81 is 880 Hz; fractions are allowed, which ItemSound uses for vibrato.
double MidiToFrequency(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double NextNoise(Noise& noise) {
  // xorshift32
  uint32_t x = noise.state;
  // A zero state would stay zero for good, so seeds must be nonzero.
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  noise.state = x;
  return static_cast<double>(x) / 2147483648.0 - 1.0;
}

double SquareWave(double phase, double duty) {
  return phase - std::floor(phase) < duty ? 1.0 : -1.0;
}

double SawWave(double phase) { return 2.0 * (phase - std::floor(phase)) - 1.0; }

double TriangleWave(double phase) {
  const double p = phase - std::floor(phase);
  return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

double LowPass(OnePole& filter, double input, double cutoffHz) {
  const double k = 1.0 - std::exp(-TwoPi * cutoffHz / SampleRate);
  filter.state += k * (input - filter.state);
  return filter.state;
}

double ResonantLowPass(StateVariable& filter, double input, double cutoffHz, double resonance) {
  // The cap at a sixth of the sample rate keeps f at or below 2 * sin(pi / 6) = 1.
  const double f =
      2.0 * std::sin(TwoPi * std::min(cutoffHz, SampleRate / 6.0) / (2.0 * SampleRate));
  const double damping = 2.0 * (1.0 - std::clamp(resonance, 0.0, 0.95));
  filter.low += f * filter.band;
  const double high = input - filter.low - damping * filter.band;
  filter.band += f * high;
  return filter.low;
}

double Rise(double t, double attack) {
  return attack <= 0 ? 1.0 : std::clamp(t / attack, 0.0, 1.0);
}

double Decay(double t, double time) { return std::exp(-std::max(0.0, t) / time); }

void WriteWav16(const std::filesystem::path& path, const std::vector<float>& samples) {
  std::filesystem::create_directories(path.parent_path());
  SF_INFO info{};
  info.samplerate = SampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
  std::vector<short> pcm(samples.size());
  std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
    // Clamping comes first, since a louder sample would not fit a short.
    return static_cast<short>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  });
  const sf_count_t written = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
  // Closed before the check, so the handle is released even when the throw follows.
  sf_close(file);
  if (written != static_cast<sf_count_t>(pcm.size()))
    throw std::runtime_error("short write to " + path.string());
}

}  // namespace assetgen
