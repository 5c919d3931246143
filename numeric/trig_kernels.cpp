// sin and cos on [-pi/4, pi/4], after fdlibm's k_sin.c and k_cos.c as
// FreeBSD's msun refined them.
//
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunSoft, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================

#include "numeric/trig_kernels.h"

namespace numeric {

namespace {

// sin(x) ~ x + S1 x^3 + ... + S6 x^13 on [0, pi/4], within 2^-58 relative.
constexpr double S1 = -0x1.5555555555549p-3;
constexpr double S2 = 0x1.111111110f8a6p-7;
constexpr double S3 = -0x1.a01a019c161d5p-13;
constexpr double S4 = 0x1.71de357b1fe7dp-19;
constexpr double S5 = -0x1.ae5e68a2b9cebp-26;
constexpr double S6 = 0x1.5d93a5acfd57cp-33;

// cos(x) ~ 1 - x^2/2 + C1 x^4 + ... + C6 x^14 on [0, pi/4], within 2^-58.
constexpr double C1 = 0x1.555555555554cp-5;
constexpr double C2 = -0x1.6c16c16c15177p-10;
constexpr double C3 = 0x1.a01a019cb159p-16;
constexpr double C4 = -0x1.27e4f809c52adp-22;
constexpr double C5 = 0x1.1ee9ebdb4b1c4p-29;
constexpr double C6 = -0x1.8fae9be8838d4p-37;

}  // namespace

double SinKernel(double x, double tail, bool hasTail) {
  const double z = x * x;
  const double w = z * z;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  const double v = z * x;
  if (!hasTail) return x + v * (S1 + z * r);
  // sin(x + tail) ~ sin(x) + (1 - x^2/2) tail.
  return x - ((z * (0.5 * tail - v * r) - tail) - v * S1);
}

double CosKernel(double x, double tail) {
  const double z = x * x;
  const double w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double halfZ = 0.5 * z;
  const double head = 1.0 - halfZ;
  // head + ((1 - head) - halfZ) is 1 - x^2/2 exactly; cos(x + tail) ~
  // cos(x) - x tail.
  return head + (((1.0 - head) - halfZ) + (z * r - x * tail));
}

}  // namespace numeric
