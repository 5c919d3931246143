// The portable pow, after fdlibm's e_pow.c.
//
// ====================================================
// Copyright (C) 2004 by Sun Microsystems, Inc. All rights reserved.
//
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
//
// x^y = 2^(y log2 x): log2|x| is computed as t1 + t2, t1 with its low 32
// bits zero; y (t1 + t2) as an integer n plus a fraction f with |f| <= 1/2,
// simulating extra precision with such split doubles; then x^y = 2^n 2^f.

#include <array>
#include <cstdint>

#include "numeric/float_bits.h"
#include "numeric/portable_math.h"

namespace {

using numeric::FromWords;
using numeric::HighPart;
using numeric::HighWord;
using numeric::Infinity;
using numeric::LowWord;
using numeric::MagnitudeMask;

constexpr std::int32_t OneHighWord = 0x3ff00000;
constexpr std::int32_t FractionMask = 0x000fffff;
constexpr std::int32_t ImplicitBit = 0x00100000;

// The points bp that log2 is expanded around, and log2 bp as a head of 24
// bits and its rest.
constexpr std::array<double, 2> Base = {1.0, 1.5};
constexpr std::array<double, 2> Log2OfBaseHigh = {0.0, 0x1.2b8034p-1};
constexpr std::array<double, 2> Log2OfBaseLow = {0.0, 0x1.cfdeb43cfd006p-27};

// (3/2) (log(x) - 2s - (2/3) s^3), with s = (x - 1) / (x + 1), in s^4.
constexpr double L1 = 0x1.3333333333303p-1;
constexpr double L2 = 0x1.b6db6db6fabffp-2;
constexpr double L3 = 0x1.55555518f264dp-2;
constexpr double L4 = 0x1.17460a91d4101p-2;
constexpr double L5 = 0x1.d864a93c9db65p-3;
constexpr double L6 = 0x1.a7e284a454eefp-3;

// The Remez polynomial behind exp(r) on [-ln2/2, ln2/2].
constexpr double P1 = 0x1.555555555553ep-3;
constexpr double P2 = -0x1.6c16c16bebd93p-9;
constexpr double P3 = 0x1.1566aaf25de2cp-14;
constexpr double P4 = -0x1.bbd41c5d26bf1p-20;
constexpr double P5 = 0x1.6376972bea4dp-25;

constexpr double Ln2 = 0x1.62e42fefa39efp-1;
constexpr double Ln2High = 0x1.62e43p-1;
constexpr double Ln2Low = -0x1.05c610ca86c39p-29;
// -(1024 - log2(the largest double + half an ulp)).
constexpr double OverflowMargin = 0x1.71547652b82fep-54;
// 2 / (3 ln 2), whole and as a head of 24 bits and its rest.
constexpr double TwoOverThreeLn2 = 0x1.ec709dc3a03fdp-1;
constexpr double TwoOverThreeLn2High = 0x1.ec709ep-1;
constexpr double TwoOverThreeLn2Low = -0x1.e2fe0145b01f5p-28;
// 1 / ln 2, whole and as a head of 24 bits and its rest.
constexpr double InverseLn2 = 0x1.71547652b82fep+0;
constexpr double InverseLn2High = 0x1.715476p+0;
constexpr double InverseLn2Low = 0x1.4ae0bf85ddf44p-26;

constexpr double TwoTo53 = 0x1p53;

enum class IntegerKind { NotInteger, Odd, Even };

// Whether y (not zero, not NaN) is an odd or an even integer; every |y| >=
// 2^53, infinity included, counts as even.
IntegerKind ClassifyInteger(double y) {
  const std::int32_t iy = HighWord(y) & MagnitudeMask;
  const std::uint32_t ly = LowWord(y);
  if (iy >= 0x43400000) return IntegerKind::Even;
  if (iy < OneHighWord) return IntegerKind::NotInteger;
  const int exponent = (iy >> numeric::ExponentShift) - numeric::ExponentBias;
  if (exponent > 20) {
    const std::uint32_t units = ly >> (52 - exponent);
    if ((units << (52 - exponent)) != ly) return IntegerKind::NotInteger;
    return (units & 1) != 0 ? IntegerKind::Odd : IntegerKind::Even;
  }
  if (ly != 0) return IntegerKind::NotInteger;
  const std::int32_t units = iy >> (20 - exponent);
  if ((units << (20 - exponent)) != iy) return IntegerKind::NotInteger;
  return (units & 1) != 0 ? IntegerKind::Odd : IntegerKind::Even;
}

// A value as a head with its low 32 bits zero and a tail.
struct Split {
  double high;
  double low;
};

// log2(ax) for |1 - ax| <= 2^-20, by its series ln x = t - t^2/2 + t^3/3 - t^4/4.
Split Log2NearOne(double ax) {
  const double t = ax - 1.0;
  const double w = (t * t) * (0.5 - t * (0x1.5555555555555p-2 - t * 0.25));
  const double u = InverseLn2High * t;
  const double v = t * InverseLn2Low - w * InverseLn2;
  const double high = HighPart(u + v);
  return {high, v - (high - u)};
}

// log2(ax) for positive finite ax: ax = 2^n m with m in [sqrt(3)/2, sqrt(3)),
// bp = 1 for m below sqrt(3/2) and 3/2 above, and
// log2 m = log2 bp + (2 / ln 2) atanh s with s = (m - bp) / (m + bp).
Split Log2(double ax) {
  int n = 0;
  std::int32_t ix = HighWord(ax);
  if (ix < ImplicitBit) {  // subnormal
    ax *= TwoTo53;
    n -= 53;
    ix = HighWord(ax);
  }
  n += (ix >> numeric::ExponentShift) - numeric::ExponentBias;
  const std::int32_t fraction = ix & FractionMask;
  ix = fraction | OneHighWord;
  int k = 0;
  if (fraction <= 0x3988e) {  // m < sqrt(3/2)
    k = 0;
  } else if (fraction < 0xbb67a) {  // m < sqrt(3)
    k = 1;
  } else {
    k = 0;
    n += 1;
    ix -= ImplicitBit;
  }
  const double m = numeric::WithHighWord(ax, ix);

  // s = sHigh + sLow = (m - bp) / (m + bp).
  double u = m - Base[k];
  double v = 1.0 / (m + Base[k]);
  const double s = u * v;
  const double sHigh = HighPart(s);
  // m + bp as a head and a tail.
  double tHigh = FromWords(((ix >> 1) | 0x20000000) + 0x00080000 + (k << 18), 0u);
  double tLow = m - (tHigh - Base[k]);
  const double sLow = v * ((u - sHigh * tHigh) - sHigh * tLow);

  // log(m) - log(bp) = 2s + (2/3) s^3 + r.
  double s2 = s * s;
  double r = s2 * s2 * (L1 + s2 * (L2 + s2 * (L3 + s2 * (L4 + s2 * (L5 + s2 * L6)))));
  r += sLow * (sHigh + s);
  s2 = sHigh * sHigh;
  tHigh = HighPart(3.0 + s2 + r);
  tLow = r - ((tHigh - 3.0) - s2);
  // u + v = s (3 + s^2 + ...), that is (3/2) ln(m / bp).
  u = sHigh * tHigh;
  v = sLow * tHigh + tLow * s;
  const double pHigh = HighPart(u + v);
  const double pLow = v - (pHigh - u);
  // Times 2 / (3 ln 2), plus log2 bp and n.
  const double zHigh = TwoOverThreeLn2High * pHigh;
  const double zLow = TwoOverThreeLn2Low * pHigh + pLow * TwoOverThreeLn2 + Log2OfBaseLow[k];
  const double exponent = n;
  const double high = HighPart(((zHigh + zLow) + Log2OfBaseHigh[k]) + exponent);
  return {high, zLow - (((high - exponent) - Log2OfBaseHigh[k]) - zHigh)};
}

// 2^(pHigh + pLow) for -1075 <= pHigh + pLow <= 1024; sum is pHigh + pLow rounded.
double Exp2(double pHigh, double pLow, double sum) {
  const std::int32_t j = HighWord(sum);
  const std::int32_t i = j & MagnitudeMask;
  int k = (i >> numeric::ExponentShift) - numeric::ExponentBias;
  int n = 0;
  if (i > 0x3fe00000) {  // |sum| > 1/2: n = the integer nearest to sum
    n = j + (ImplicitBit >> (k + 1));
    k = ((n & MagnitudeMask) >> numeric::ExponentShift) - numeric::ExponentBias;
    const double integer = FromWords(n & ~(FractionMask >> k), 0u);
    n = ((n & FractionMask) | ImplicitBit) >> (20 - k);
    if (j < 0) n = -n;
    pHigh -= integer;
  }
  // 2^f = e^(f ln 2), f ln 2 = z + w.
  const double t = HighPart(pLow + pHigh);
  const double u = t * Ln2High;
  const double v = (pLow - (t - pHigh)) * Ln2 + t * Ln2Low;
  double z = u + v;
  const double w = v - (z - u);
  const double zz = z * z;
  const double c = z - zz * (P1 + zz * (P2 + zz * (P3 + zz * (P4 + zz * P5))));
  const double r = (z * c) / (c - 2.0) - (w + z * w);
  z = 1.0 - (r - z);

  const std::int32_t scaledHigh = HighWord(z) + n * (1 << numeric::ExponentShift);
  if ((scaledHigh >> numeric::ExponentShift) <= 0) return numeric::ScaleByPowerOfTwo(z, n);
  return numeric::WithHighWord(z, scaledHigh);
}

}  // namespace

double PortablePow(double x, double y) {
  if (y == 0.0) return 1.0;
  if (x == 1.0) return 1.0;
  if (numeric::IsNaN(x) || numeric::IsNaN(y)) return numeric::QuietNaN;

  const double ax = numeric::Abs(x);
  if (numeric::Abs(y) == Infinity) {
    if (ax == 1.0) return 1.0;
    return (ax > 1.0) == (y > 0.0) ? Infinity : 0.0;
  }
  if (y == 1.0) return x;
  if (y == -1.0) return 1.0 / x;
  if (y == 2.0) return x * x;

  const bool xNegative = HighWord(x) < 0;
  const bool yNegative = HighWord(y) < 0;
  const IntegerKind yKind = ClassifyInteger(y);

  if (ax == Infinity || ax == 0.0 || ax == 1.0) {
    const double magnitude = yNegative ? 1.0 / ax : ax;
    if (!xNegative) return magnitude;
    if (ax == 1.0 && yKind == IntegerKind::NotInteger) return numeric::QuietNaN;
    return yKind == IntegerKind::Odd ? -magnitude : magnitude;
  }

  if (xNegative && yKind == IntegerKind::NotInteger) return numeric::QuietNaN;
  const double sign = xNegative && yKind == IntegerKind::Odd ? -1.0 : 1.0;

  const std::int32_t ix = HighWord(ax);
  const std::int32_t iy = HighWord(y) & MagnitudeMask;
  Split log2x{};
  if (iy > 0x41e00000) {  // |y| > 2^31
    // Unless x is within 2^-20 of 1, x^y overflows or underflows.
    if (iy > 0x43f00000) return (ix < OneHighWord) == yNegative ? Infinity : 0.0;  // |y| > 2^64
    const bool below = ix < 0x3fefffff;
    const bool above = ix > OneHighWord;
    if (below || above) return below == yNegative ? sign * Infinity : sign * 0.0;
    log2x = Log2NearOne(ax);
  } else {
    log2x = Log2(ax);
  }

  // y log2|x| = pHigh + pLow, y split into a head and a tail.
  const double yHigh = HighPart(y);
  const double pLow = (y - yHigh) * log2x.high + y * log2x.low;
  const double pHigh = yHigh * log2x.high;
  const double sum = pLow + pHigh;
  const std::int32_t j = HighWord(sum);
  const std::uint32_t i = LowWord(sum);
  if (j >= 0x40900000) {  // sum >= 1024
    if (j != 0x40900000 || i != 0) return sign * Infinity;
    if (pLow + OverflowMargin > sum - pHigh) return sign * Infinity;
  } else if ((j & MagnitudeMask) >= 0x4090cc00) {  // sum <= -1075
    if (static_cast<std::uint32_t>(j) != 0xc090cc00u || i != 0) return sign * 0.0;
    if (pLow <= sum - pHigh) return sign * 0.0;
  }
  return sign * Exp2(pHigh, pLow, sum);
}
