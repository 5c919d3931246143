// The Payne-Hanek reduction of huge angles by pi/2, after fdlibm's
// k_rem_pio2.c for double precision and the large-argument branch of its
// e_rem_pio2.c.
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunSoft, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
//
// The integer n (mod 8) and the fraction of x * 2/pi come from only those
// bits of 2/pi whose products with x are not multiples of 8, so the work does
// not grow with the exponent of x. x is cut into pieces of 24 bits and 2/pi
// is stored in pieces of 24 bits; the products of pieces are exact doubles.

#include <algorithm>
#include <array>
#include <cstdint>

#include "numeric/float_bits.h"
#include "numeric/pi_over_2_reduction.h"

namespace numeric {

namespace {

// The bits of 2/pi after the point, 24 at a time: entry i holds bits 24i to
// 24i + 23, so its value is entry * 2^(-24(i+1)). Enough for every double.
constexpr std::array<std::int32_t, 66> TwoOverPiBits = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, 0x95993C, 0x439041, 0xFE5163,
    0xABDEBB, 0xC561B7, 0x246E3A, 0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129,
    0xA73EE8, 0x8235F5, 0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41, 0x3991D6, 0x398353, 0x39F49C,
    0x845F8B, 0xBDF928, 0x3B1FF8, 0x97FFDE, 0x05980F, 0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF,
    0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D, 0x7527BA, 0xC7EBE5, 0xF17B3D, 0x0739F7, 0x8A5292,
    0xEA6BFB, 0x5FB11F, 0x8D5D08, 0x560330, 0x46FC7B, 0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3,
    0x91615E, 0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880, 0x4D7327, 0x310606, 0x1556CA,
    0x73A8C9, 0x60E27B, 0xC08C6B,
};

// pi/2 in pieces of 24 bits.
constexpr std::array<double, 5> PiOver2Pieces = {
    0x1.921fb4p+0, 0x1.4442dp-24, 0x1.846988p-48, 0x1.8cc516p-72, 0x1.01b838p-96,
};

constexpr double Two24 = 0x1p24;
constexpr double TwoMinus24 = 0x1p-24;
constexpr std::int32_t Bits24 = 0xffffff;

// Terms of the product computed before the first look at the result (jk + 1
// in fdlibm): two more than the 53 bits need, for the test that decides
// whether cancellation calls for more.
constexpr int FirstTerms = 5;
constexpr int MaxTerms = 20;

double TruncateNonNegative(double z) { return static_cast<double>(static_cast<std::int64_t>(z)); }

double Truncate24(double z) { return static_cast<double>(static_cast<std::int32_t>(z)); }

struct Reduced {
  int nMod8;
  double head;
  double tail;
};

// The remainder of x * 2/pi, where x = (x[0] + x[1] 2^-24 + x[2] 2^-48) *
// 2^e0 is positive, each x[i] an integer below 2^24 and xCount of them not zero.
//
// The names follow fdlibm: jx + 1 pieces of x; jv the first piece of 2/pi
// that matters; q0 the exponent of q[0] (q[i] has q0 - 24i); jz + 1 terms of
// the product; iq the product as 24-bit integers; ih > 0 when the fraction is
// at least 1/2, so that the result is 1 - fraction and its sign is negative.
Reduced RemainderOfScaledPieces(const std::array<double, 3>& x, int xCount, int e0) {
  constexpr int jk = FirstTerms - 1;
  const int jx = xCount - 1;
  const int jv = std::max(0, (e0 - 3) / 24);
  int q0 = e0 - 24 * (jv + 1);

  std::array<double, MaxTerms> f{};
  std::array<double, MaxTerms> q{};
  std::array<double, MaxTerms> fq{};
  std::array<std::int32_t, MaxTerms> iq{};

  for (int i = 0, j = jv - jx; i <= jx + jk; ++i, ++j) {
    f[i] = j < 0 ? 0.0 : static_cast<double>(TwoOverPiBits[j]);
  }
  const auto productTerm = [&](int i) {
    double sum = 0.0;
    for (int j = 0; j <= jx; ++j) sum += x[j] * f[jx + i - j];
    return sum;
  };
  for (int i = 0; i <= jk; ++i) q[i] = productTerm(i);

  int jz = jk;
  int n = 0;
  int ih = 0;
  double z = 0.0;
  for (;;) {
    // q[] distilled into iq[], most significant first, with the carries into z.
    z = q[jz];
    for (int i = 0, j = jz; j > 0; ++i, --j) {
      const double carry = Truncate24(TwoMinus24 * z);
      iq[i] = static_cast<std::int32_t>(z - Two24 * carry);
      z = q[j - 1] + carry;
    }

    // The integer part, modulo 8.
    z = ScaleByPowerOfTwo(z, q0);
    z -= 8.0 * TruncateNonNegative(z * 0.125);
    n = static_cast<int>(z);
    z -= n;
    ih = 0;
    if (q0 > 0) {
      const std::int32_t integerBits = iq[jz - 1] >> (24 - q0);
      n += integerBits;
      iq[jz - 1] -= integerBits << (24 - q0);
      ih = iq[jz - 1] >> (23 - q0);
    } else if (q0 == 0) {
      ih = iq[jz - 1] >> 23;
    } else if (z >= 0.5) {
      ih = 2;
    }

    if (ih > 0) {  // the fraction is at least 1/2: take 1 - fraction
      n += 1;
      bool borrowed = false;
      for (int i = 0; i < jz; ++i) {
        if (borrowed) {
          iq[i] = Bits24 - iq[i];
        } else if (iq[i] != 0) {
          borrowed = true;
          iq[i] = (Bits24 + 1) - iq[i];
        }
      }
      if (q0 == 1) iq[jz - 1] &= 0x7fffff;
      if (q0 == 2) iq[jz - 1] &= 0x3fffff;
      if (ih == 2) {
        z = 1.0 - z;
        if (borrowed) z -= ScaleByPowerOfTwo(1.0, q0);
      }
    }

    // When the bits so far cancel to zero, more terms of 2/pi are needed.
    if (z != 0.0) break;
    std::int32_t lowBits = 0;
    for (int i = jz - 1; i >= jk; --i) lowBits |= iq[i];
    if (lowBits != 0) break;
    int more = 1;
    while (iq[jk - more] == 0) ++more;
    for (int i = jz + 1; i <= jz + more; ++i) {
      f[jx + i] = static_cast<double>(TwoOverPiBits[jv + i]);
      q[i] = productTerm(i);
    }
    jz += more;
  }

  // Zero terms chopped off, or the last one split into 24-bit pieces.
  if (z == 0.0) {
    jz -= 1;
    q0 -= 24;
    while (iq[jz] == 0) {
      --jz;
      q0 -= 24;
    }
  } else {
    z = ScaleByPowerOfTwo(z, -q0);
    if (z >= Two24) {
      const double high = Truncate24(TwoMinus24 * z);
      iq[jz] = static_cast<std::int32_t>(z - Two24 * high);
      jz += 1;
      q0 += 24;
      iq[jz] = static_cast<std::int32_t>(high);
    } else {
      iq[jz] = static_cast<std::int32_t>(z);
    }
  }

  // The fraction as doubles, times pi/2.
  double scale = ScaleByPowerOfTwo(1.0, q0);
  for (int i = jz; i >= 0; --i) {
    q[i] = scale * static_cast<double>(iq[i]);
    scale *= TwoMinus24;
  }
  for (int i = jz; i >= 0; --i) {
    double sum = 0.0;
    for (int k = 0; k <= jk && k <= jz - i; ++k) sum += PiOver2Pieces[k] * q[i + k];
    fq[jz - i] = sum;
  }

  // Summed smallest first into a head and a tail.
  double head = 0.0;
  for (int i = jz; i >= 0; --i) head += fq[i];
  double tail = fq[0] - head;
  for (int i = 1; i <= jz; ++i) tail += fq[i];
  if (ih != 0) return {n & 7, -head, -tail};
  return {n & 7, head, tail};
}

}  // namespace

PiOver2Remainder ReduceHugeByPiOver2(double x) {
  // |x| = z * 2^e0 with z in [2^23, 2^24), cut into three 24-bit integers.
  const std::int32_t ix = MagnitudeHighWord(x);
  const int e0 = (ix >> ExponentShift) - (ExponentBias + 23);
  double z = FromWords(ix - e0 * (1 << ExponentShift), LowWord(x));
  std::array<double, 3> pieces{};
  for (int i = 0; i < 2; ++i) {
    pieces[i] = Truncate24(z);
    z = (z - pieces[i]) * Two24;
  }
  pieces[2] = z;
  int count = 3;
  while (pieces[count - 1] == 0.0) --count;

  const Reduced r = RemainderOfScaledPieces(pieces, count, e0);
  if (x < 0) return {-r.nMod8, -r.head, -r.tail};
  return {r.nMod8, r.head, r.tail};
}

}  // namespace numeric
