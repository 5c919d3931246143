// An angle reduced by the nearest multiple of pi/2, for sin and cos.
#pragma once

namespace numeric {

struct PiOver2Remainder {
  // n, or for huge angles n modulo 8: enough for the quadrant, n & 3.
  int multiple;
  // head + tail = x - n * pi/2 to about 100 bits, with |head| <~ pi/4 and
  // |tail| below half an ulp of head.
  double head;
  double tail;
};

// For finite x with |x| >~ pi/4.
PiOver2Remainder ReduceByPiOver2(double x);

// The Payne-Hanek reduction, for finite |x| >= 2^20 * pi/2, where the
// multiple no longer fits the precision of a few pieces of pi/2.
PiOver2Remainder ReduceHugeByPiOver2(double x);

}  // namespace numeric
