// The portable atan2, after fdlibm's s_atan.c and e_atan2.c.
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunSoft, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================

#include <array>
#include <cstdint>

#include "numeric/float_bits.h"
#include "numeric/portable_math.h"

namespace {

using numeric::Abs;
using numeric::HighWord;
using numeric::MagnitudeHighWord;

// atan at the breakpoints 1/2, 1, 3/2 and infinity, each as a double and
// the rest of it.
constexpr std::array<double, 4> AtanHigh = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1,
                                            0x1.f730bd281f69bp-1, 0x1.921fb54442d18p+0};
constexpr std::array<double, 4> AtanLow = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55,
                                           0x1.007887af0cbbdp-56, 0x1.1a62633145c07p-54};

// atan(x) ~ x - x^3 (a0 + a1 x^2 + ... + a10 x^20) on [0, 7/16].
constexpr std::array<double, 11> AtanCoefficients = {
    0x1.555555555550dp-2, -0x1.999999998ebc4p-3, 0x1.24924920083ffp-3, -0x1.c71c6fe231671p-4,
    0x1.745cdc54c206ep-4, -0x1.3b0f2af749a6dp-4, 0x1.10d66a0d03d51p-4, -0x1.dde2d52defd9ap-5,
    0x1.97b4b24760debp-5, -0x1.2b4442c6a6c2fp-5, 0x1.0ad3ae322da11p-6,
};

constexpr double PiOver4 = 0x1.921fb54442d18p-1;
constexpr double PiOver2 = 0x1.921fb54442d18p+0;
constexpr double Pi = 0x1.921fb54442d18p+1;
// pi - Pi.
constexpr double PiLow = 0x1.1a62633145c07p-53;

// High words of |x|.
constexpr std::int32_t TwoTo66 = 0x44100000;
constexpr std::int32_t SevenSixteenths = 0x3fdc0000;
constexpr std::int32_t TwoToMinus29 = 0x3e200000;
constexpr std::int32_t ElevenSixteenths = 0x3fe60000;
constexpr std::int32_t NineteenSixteenths = 0x3ff30000;
constexpr std::int32_t ThirtyNineSixteenths = 0x40038000;

// atan(x) for x not NaN: by its nearest breakpoint c,
// atan(x) = atan(c) + atan((x - c) / (1 + x c)).
double Arctangent(double x) {
  const std::int32_t hx = HighWord(x);
  const std::int32_t ix = hx & numeric::MagnitudeMask;
  if (ix >= TwoTo66) return hx > 0 ? AtanHigh[3] + AtanLow[3] : -AtanHigh[3] - AtanLow[3];

  int breakpoint = -1;
  if (ix < SevenSixteenths) {
    if (ix < TwoToMinus29) return x;
  } else {
    x = Abs(x);
    if (ix < ElevenSixteenths) {
      breakpoint = 0;
      x = (2.0 * x - 1.0) / (2.0 + x);
    } else if (ix < NineteenSixteenths) {
      breakpoint = 1;
      x = (x - 1.0) / (x + 1.0);
    } else if (ix < ThirtyNineSixteenths) {
      breakpoint = 2;
      x = (x - 1.5) / (1.0 + 1.5 * x);
    } else {
      breakpoint = 3;
      x = -1.0 / x;
    }
  }

  const auto& a = AtanCoefficients;
  const double z = x * x;
  const double w = z * z;
  // The polynomial in z split into its odd and even terms.
  const double odd = z * (a[0] + w * (a[2] + w * (a[4] + w * (a[6] + w * (a[8] + w * a[10])))));
  const double even = w * (a[1] + w * (a[3] + w * (a[5] + w * (a[7] + w * a[9]))));
  if (breakpoint < 0) return x - x * (odd + even);
  const double result = AtanHigh[breakpoint] - ((x * (odd + even) - AtanLow[breakpoint]) - x);
  return hx < 0 ? -result : result;
}

}  // namespace

double PortableAtan2(double y, double x) {
  if (numeric::IsNaN(x) || numeric::IsNaN(y)) return numeric::QuietNaN;
  if (x == 1.0) return Arctangent(y);

  const bool yNegative = HighWord(y) < 0;
  const bool xNegative = HighWord(x) < 0;
  // The quadrant: 0 for (+x, +y), 1 for (+x, -y), 2 for (-x, +y), 3 for (-x, -y).
  int quadrant = (yNegative ? 1 : 0) | (xNegative ? 2 : 0);

  if (y == 0.0) {
    switch (quadrant) {
      case 0:
      case 1:
        return y;
      case 2:
        return Pi;
      default:
        return -Pi;
    }
  }
  if (x == 0.0) return yNegative ? -PiOver2 : PiOver2;

  const std::int32_t ix = MagnitudeHighWord(x);
  const std::int32_t iy = MagnitudeHighWord(y);
  if (ix == numeric::InfinityHighWord) {
    if (iy == numeric::InfinityHighWord) {
      constexpr std::array<double, 4> BothInfinite = {PiOver4, -PiOver4, 3.0 * PiOver4,
                                                      -3.0 * PiOver4};
      return BothInfinite[quadrant];
    }
    constexpr std::array<double, 4> XInfinite = {0.0, -0.0, Pi, -Pi};
    return XInfinite[quadrant];
  }
  if (iy == numeric::InfinityHighWord) return yNegative ? -PiOver2 : PiOver2;

  // atan(|y/x|), without dividing where the quotient would overflow or where
  // it is too small to matter beside pi.
  const int exponentDifference = (iy - ix) >> numeric::ExponentShift;
  double z = 0.0;
  if (exponentDifference > 60) {
    z = PiOver2 + 0.5 * PiLow;
    quadrant &= 1;
  } else if (xNegative && exponentDifference < -60) {
    z = 0.0;
  } else {
    z = Arctangent(Abs(y / x));
  }
  switch (quadrant) {
    case 0:
      return z;
    case 1:
      return -z;
    case 2:
      return Pi - (z - PiLow);
    default:
      return (z - PiLow) - Pi;
  }
}
