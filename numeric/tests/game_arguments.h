// The arguments the game gives sin, cos, atan2 and pow, range by range, drawn
// the same way on every platform: for the accuracy test, the bits digest and
// the benchmark.
#pragma once

#include <array>
#include <cstdint>

#include "numeric/float_bits.h"
#include "numeric/tests/splitmix64.h"

namespace numeric_tests {

struct AngleRange {
  const char* name;
  int count;
  double (*draw)(SplitMix64& random);
};

struct Pair {
  double first;
  double second;
};

struct PairRange {
  const char* name;
  int count;
  Pair (*draw)(SplitMix64& random);
};

// Each range draws from its own generator.
inline SplitMix64 GeneratorForRange(const char* name) {
  std::uint64_t seed = 0x46657272'6f770000u;  // "Ferrow"
  for (const char* c = name; *c != '\0'; ++c) seed = seed * 131 + static_cast<unsigned char>(*c);
  return SplitMix64(seed);
}

// A stick or pad axis value: an integer in [-1000, 1000], its zeros of both signs.
inline double StickValue(SplitMix64& random) {
  const int value = random.Integer(-1000, 1000);
  if (value == 0 && (random.Next() & 1) != 0) return -0.0;
  return value;
}

// Within a few ulps of a multiple of pi/2 below 2^20 pi/2, where the
// reduction cancels the most bits.
inline double NextToMultipleOfPiOver2(SplitMix64& random) {
  constexpr double PiOver2 = 0x1.921fb54442d18p+0;
  const double multiple = random.Integer(1, (1 << 20) - 1) * PiOver2;
  const std::uint64_t bits = numeric::BitsOf(multiple) + random.Integer(-4, 4);
  const std::uint64_t sign = random.Next() >> 63;
  return numeric::FromBits(bits | (sign << 63));
}

inline const std::array<AngleRange, 6> AngleRanges = {{
    {"angles, |x| < 20 rad", 800'000, [](SplitMix64& r) { return r.Uniform(-20.0, 20.0); }},
    {"small angles, 2^-30 <= |x| < 1", 50'000, [](SplitMix64& r) { return r.LogUniform(-30, 0); }},
    {"angles, |x| < 1e3 rad", 100'000, [](SplitMix64& r) { return r.Uniform(-1e3, 1e3); }},
    {"angles, |x| < 1e6 rad", 100'000, [](SplitMix64& r) { return r.Uniform(-1e6, 1e6); }},
    {"next to multiples of pi/2 below 2^20 pi/2", 50'000, NextToMultipleOfPiOver2},
    {"huge angles, 2^20 <= |x| < 2^1024", 20'000,
     [](SplitMix64& r) { return r.LogUniform(20, 1024); }},
}};

// atan2(first, second): y then x.
inline const std::array<PairRange, 3> Atan2Ranges = {{
    {"pixel offsets, |x|, |y| < 700", 600'000,
     [](SplitMix64& r) {
       return Pair{r.Uniform(-700.0, 700.0), r.Uniform(-700.0, 700.0)};
     }},
    {"stick values, integers in [-1000, 1000]", 200'000,
     [](SplitMix64& r) {
       return Pair{StickValue(r), StickValue(r)};
     }},
    {"wide ratios, 2^-40 <= |x|, |y| < 2^40", 50'000,
     [](SplitMix64& r) {
       return Pair{r.LogUniform(-40, 40), r.LogUniform(-40, 40)};
     }},
}};

// pow(first, second): x then y.
inline const std::array<PairRange, 3> PowRanges = {{
    {"2^y, -10 <= y < 3", 150'000,
     [](SplitMix64& r) {
       return Pair{2.0, r.Uniform(-10.0, 3.0)};
     }},
    {"10^y, -10 <= y < 3", 150'000,
     [](SplitMix64& r) {
       return Pair{10.0, r.Uniform(-10.0, 3.0)};
     }},
    {"x^y, 0 < x <= 3, 0 <= y < 3", 400'000,
     [](SplitMix64& r) {
       return Pair{3.0 - r.Uniform(0.0, 3.0), r.Uniform(0.0, 3.0)};
     }},
}};

}  // namespace numeric_tests
