// A small generator of test arguments, SplitMix64 (Steele, Lea and Flood):
// the same sequence from the same seed on every platform.
#pragma once

#include <cstdint>

#include "numeric/float_bits.h"

namespace numeric_tests {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state(seed) {}

  std::uint64_t Next() {
    state += 0x9e3779b97f4a7c15u;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }

  // Uniform in [low, high).
  double Uniform(double low, double high) {
    return low + (high - low) * (static_cast<double>(Next() >> 11) * 0x1p-53);
  }

  // Uniform among the integers in [low, high].
  int Integer(int low, int high) {
    const auto count = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(Next() % count);
  }

  // A random sign and a magnitude whose exponent is uniform in
  // [lowExponent, highExponent), its fraction bits uniform too.
  double LogUniform(int lowExponent, int highExponent) {
    const std::uint64_t sign = Next() >> 63;
    const int biasedExponent = Integer(lowExponent, highExponent - 1) + 1023;
    const std::uint64_t fraction = Next() >> 12;
    return numeric::FromBits((sign << 63) | (static_cast<std::uint64_t>(biasedExponent) << 52) |
                             fraction);
  }

 private:
  std::uint64_t state;
};

}  // namespace numeric_tests
