// The portable sin and cos, after fdlibm's s_sin.c and s_cos.c.
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
//
// x is reduced to r = x - n*pi/2 in [-pi/4, pi/4]; then by n mod 4
//   sin(x) = sin r, cos r, -sin r, -cos r
//   cos(x) = cos r, -sin r, -cos r, sin r.

#include <cstdint>

#include "numeric/float_bits.h"
#include "numeric/pi_over_2_reduction.h"
#include "numeric/portable_math.h"
#include "numeric/trig_kernels.h"

namespace {

using numeric::CosKernel;
using numeric::SinKernel;

// High words of |x|.
constexpr std::int32_t PiOver4 = 0x3fe921fb;
// Below 2^-27, sin x rounds to x.
constexpr std::int32_t SinIsIdentity = 0x3e400000;
// Below 2^-27 * sqrt(2), cos x rounds to 1.
constexpr std::int32_t CosIsOne = 0x3e46a09e;

}  // namespace

double PortableSin(double x) {
  const std::int32_t ix = numeric::MagnitudeHighWord(x);
  if (ix <= PiOver4) {
    if (ix < SinIsIdentity) return x;
    return SinKernel(x, 0.0, false);
  }
  if (ix >= numeric::InfinityHighWord) return numeric::QuietNaN;

  const numeric::PiOver2Remainder r = numeric::ReduceByPiOver2(x);
  switch (r.multiple & 3) {
    case 0:
      return SinKernel(r.head, r.tail, true);
    case 1:
      return CosKernel(r.head, r.tail);
    case 2:
      return -SinKernel(r.head, r.tail, true);
    default:
      return -CosKernel(r.head, r.tail);
  }
}

double PortableCos(double x) {
  const std::int32_t ix = numeric::MagnitudeHighWord(x);
  if (ix <= PiOver4) {
    if (ix < CosIsOne) return 1.0;
    return CosKernel(x, 0.0);
  }
  if (ix >= numeric::InfinityHighWord) return numeric::QuietNaN;

  const numeric::PiOver2Remainder r = numeric::ReduceByPiOver2(x);
  switch (r.multiple & 3) {
    case 0:
      return CosKernel(r.head, r.tail);
    case 1:
      return -SinKernel(r.head, r.tail, true);
    case 2:
      return -CosKernel(r.head, r.tail);
    default:
      return SinKernel(r.head, r.tail, true);
  }
}
