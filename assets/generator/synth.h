// Small building blocks of sound: oscillators, noise, filters, envelopes and
// the 16-bit WAV writer. Everything is deterministic.
#pragma once

#include <cstdint>
#include <filesystem>
#include <numbers>
#include <vector>

namespace assetgen {

inline constexpr int SampleRate = 44100;
inline constexpr double TwoPi = 2 * std::numbers::pi;

double MidiToFrequency(double note);

// A fixed-seed noise source, -1 .. 1.
struct Noise {
  uint32_t state = 1;
};
double NextNoise(Noise& noise);

// Phase 0 .. 1 to a wave, -1 .. 1.
double SquareWave(double phase, double duty);
double SawWave(double phase);
double TriangleWave(double phase);

// One-pole low-pass: each call moves the state toward the input.
struct OnePole {
  double state = 0;
};
double LowPass(OnePole& filter, double input, double cutoffHz);

// A state-variable low-pass with resonance 0 .. 1.
struct StateVariable {
  double low = 0;
  double band = 0;
};
double ResonantLowPass(StateVariable& filter, double input, double cutoffHz, double resonance);

// 0 .. 1: a linear rise over attack seconds, then held.
double Rise(double t, double attack);
// 1 at t = 0 falling by e every time seconds.
double Decay(double t, double time);

// Writes mono samples (-1 .. 1, clipped) as 16-bit PCM at 44100 Hz.
void WriteWav16(const std::filesystem::path& path, const std::vector<float>& samples);

}  // namespace assetgen
