// The bits of a double, as the portable math functions read and build them.
// fdlibm works on the two 32-bit halves of the IEEE 754 representation: the
// high word holds the sign, the exponent and the top 20 bits of the fraction.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace numeric {

// Debian's emscripten 3.1.6 has a standard library without std::bit_cast;
// both compilers have the builtin it is made of.
template <class To, class From>
constexpr To BitCast(From from) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

constexpr std::uint64_t BitsOf(double x) { return BitCast<std::uint64_t>(x); }
constexpr double FromBits(std::uint64_t bits) { return BitCast<double>(bits); }

constexpr std::int32_t HighWord(double x) { return static_cast<std::int32_t>(BitsOf(x) >> 32); }
constexpr std::uint32_t LowWord(double x) { return static_cast<std::uint32_t>(BitsOf(x)); }

constexpr double FromWords(std::uint32_t high, std::uint32_t low) {
  return FromBits((std::uint64_t{high} << 32) | low);
}
constexpr double FromWords(std::int32_t high, std::uint32_t low) {
  return FromWords(static_cast<std::uint32_t>(high), low);
}
constexpr double WithHighWord(double x, std::int32_t high) { return FromWords(high, LowWord(x)); }

// x with its low 32 bits cleared: a head of at most 21 significant bits, whose
// products with other such heads are exact.
constexpr double HighPart(double x) { return FromWords(HighWord(x), 0u); }

constexpr std::int32_t SignBit = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MagnitudeMask = std::numeric_limits<std::int32_t>::max();

// The high word of |x|.
constexpr std::int32_t MagnitudeHighWord(double x) { return HighWord(x) & MagnitudeMask; }

constexpr double Abs(double x) { return FromBits(BitsOf(x) & ~(std::uint64_t{1} << 63)); }

constexpr bool IsNaN(double x) { return (BitsOf(x) << 1) > (std::uint64_t{0x7ff} << 53); }

// The only NaN the portable functions return, so its bits are the same
// everywhere (WebAssembly leaves the sign of a NaN that arithmetic makes open).
constexpr double QuietNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Exponents of the high word.
constexpr int ExponentShift = 20;
constexpr std::int32_t ExponentBias = 0x3ff;
constexpr std::int32_t InfinityHighWord = 0x7ff00000;

// 2^n for n in the range of normal exponents.
constexpr double PowerOfTwo(int n) {
  return FromBits(static_cast<std::uint64_t>(ExponentBias + n) << 52);
}

// x * 2^n, rounded once (as scalbn): exact unless the result is subnormal or
// overflows.
constexpr double ScaleByPowerOfTwo(double x, int n) {
  constexpr int MaxExponent = 1023;
  constexpr int MinExponent = -1022;
  constexpr int FractionBits = 52;
  if (n > MaxExponent) {
    x *= PowerOfTwo(MaxExponent);
    n -= MaxExponent;
    if (n > MaxExponent) {
      x *= PowerOfTwo(MaxExponent);
      n -= MaxExponent;
      if (n > MaxExponent) n = MaxExponent;
    }
  } else if (n < MinExponent) {
    // Steps that keep x normal until the last multiplication, so a subnormal
    // result is rounded only once.
    constexpr double Step = PowerOfTwo(MinExponent + FractionBits + 1);
    x *= Step;
    n -= MinExponent + FractionBits + 1;
    if (n < MinExponent) {
      x *= Step;
      n -= MinExponent + FractionBits + 1;
      if (n < MinExponent) n = MinExponent;
    }
  }
  return x * PowerOfTwo(n);
}

}  // namespace numeric
