// sin, cos, atan2 and pow by MPFR: the correctly rounded double, and how far
// another double lies from the exact value.
#pragma once

#include <mpfr.h>

#include <cstdint>

namespace numeric_tests {

enum class Function { Sin, Cos, Atan2, Pow };

const char* NameOf(Function function);

class MpfrReference {
 public:
  MpfrReference();
  ~MpfrReference();
  MpfrReference(const MpfrReference&) = delete;
  MpfrReference& operator=(const MpfrReference&) = delete;

  // function(a) or function(a, b) rounded to the nearest double, subnormal
  // results and overflow to infinity as a double has them. atan2 takes (y, x),
  // pow (x, y).
  double CorrectlyRounded(Function function, double a, double b = 0.0);

  // |value - function(a, b)| in ulps of the exact result, where an ulp of a
  // number in [2^e, 2^(e+1)) is 2^(e-52), and 2^-1074 below 2^-1022. The
  // exact value is taken to 113 bits, which leaves the figure good to about
  // 2^-60 ulp.
  double ErrorInUlps(double value, Function function, double a, double b = 0.0);

 private:
  int Evaluate(mpfr_ptr result, Function function);

  mpfr_t first;
  mpfr_t second;
  mpfr_t rounded;
  mpfr_t exact;
  mpfr_t difference;
};

// How many doubles apart a and b are: 0 when equal, 1 when adjacent. +0 and -0
// count as equal; a NaN is as far from everything as can be.
std::uint64_t UlpsBetween(double a, double b);

}  // namespace numeric_tests
