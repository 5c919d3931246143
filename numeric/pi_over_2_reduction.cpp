// Reduction of an angle by multiples of pi/2, after fdlibm's e_rem_pio2.c as
// FreeBSD's msun refined it (Bruce D. Evans).
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunSoft, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================

#include "numeric/pi_over_2_reduction.h"

#include <cstdint>

#include "numeric/float_bits.h"

namespace numeric {

namespace {

// pi/2 cut into pieces of 33 bits, each with the tail of pi/2 that remains
// after it, so that n times a piece is exact for n < 2^20.
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double PiOver2Piece1 = 0x1.921fb544p+0;
constexpr double PiOver2Tail1 = 0x1.0b4611a626331p-34;
constexpr double PiOver2Piece2 = 0x1.0b4611a6p-34;
constexpr double PiOver2Tail2 = 0x1.3198a2e037073p-69;
constexpr double PiOver2Piece3 = 0x1.3198a2ep-69;
constexpr double PiOver2Tail3 = 0x1.b839a252049c1p-104;

// Adding and subtracting 1.5 * 2^52 rounds to the nearest integer.
constexpr double RoundingShift = 0x1.8p52;

// High words of |x| bounding the cases.
constexpr std::int32_t ThreePiOver4 = 0x4002d97c;
constexpr std::int32_t FivePiOver4 = 0x400f6a7a;
constexpr std::int32_t SevenPiOver4 = 0x4015fdbc;
constexpr std::int32_t NinePiOver4 = 0x401c463b;
constexpr std::int32_t PiOver2TimesTwoTo20 = 0x413921fb;
// The fraction bits of the high word of pi/2 and pi, and the high words of
// 3pi/2 and 2pi: near these few multiples one piece of pi/2 cancels too many bits.
constexpr std::int32_t PiOver2FractionHigh = 0x921fb;
constexpr std::int32_t ThreePiOver2 = 0x4012d97c;
constexpr std::int32_t TwoPi = 0x401921fb;

int BiasedExponent(double x) { return (HighWord(x) >> ExponentShift) & 0x7ff; }

// x - n*pi/2 for n = 1..4 and its sign that of x: the first piece and its
// tail are good to 85 bits here.
PiOver2Remainder SubtractSmallMultiple(double x, int n) {
  const double multiple = x > 0 ? n : -n;
  const double z = x - multiple * PiOver2Piece1;
  const double head = z - multiple * PiOver2Tail1;
  const double tail = (z - head) - multiple * PiOver2Tail1;
  return {static_cast<int>(multiple), head, tail};
}

// |x| < 2^20 * pi/2: Cody and Waite's subtraction of the nearest multiple,
// with one more piece of pi/2 each time cancellation leaves too few bits.
PiOver2Remainder ReduceMedium(double x) {
  const double n = (x * TwoOverPi + RoundingShift) - RoundingShift;
  double r = x - n * PiOver2Piece1;
  double w = n * PiOver2Tail1;
  double head = r - w;
  const int exponent = BiasedExponent(x);
  if (exponent - BiasedExponent(head) > 16) {
    double t = r;
    w = n * PiOver2Piece2;
    r = t - w;
    w = n * PiOver2Tail2 - ((t - r) - w);
    head = r - w;
    if (exponent - BiasedExponent(head) > 49) {
      t = r;
      w = n * PiOver2Piece3;
      r = t - w;
      w = n * PiOver2Tail3 - ((t - r) - w);
      head = r - w;
    }
  }
  const double tail = (r - head) - w;
  return {static_cast<int>(n), head, tail};
}

}  // namespace

PiOver2Remainder ReduceByPiOver2(double x) {
  const std::int32_t ix = MagnitudeHighWord(x);
  if (ix <= FivePiOver4) {
    if ((ix & 0xfffff) != PiOver2FractionHigh) {
      return SubtractSmallMultiple(x, ix <= ThreePiOver4 ? 1 : 2);
    }
  } else if (ix <= NinePiOver4) {
    if (ix <= SevenPiOver4) {
      if (ix != ThreePiOver2) return SubtractSmallMultiple(x, 3);
    } else if (ix != TwoPi) {
      return SubtractSmallMultiple(x, 4);
    }
  }
  if (ix < PiOver2TimesTwoTo20) return ReduceMedium(x);
  return ReduceHugeByPiOver2(x);
}

}  // namespace numeric
