#include "numeric/tests/mpfr_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/float_bits.h"

namespace numeric_tests {

namespace {

constexpr mpfr_prec_t DoublePrecision = 53;
constexpr mpfr_prec_t ExactPrecision = 113;
// The exponents, as MPFR counts them (x = m 2^e with m in [1/2, 1)), of the
// smallest subnormal double and of the first power of two beyond the largest.
constexpr mpfr_exp_t SmallestSubnormalExponent = -1073;
constexpr mpfr_exp_t OverflowExponent = 1024;
// Below this MPFR exponent, a number is subnormal as a double.
constexpr mpfr_exp_t SmallestNormalExponent = -1021;

// The MPFR exponent range of doubles, for the span of one rounding.
class DoubleExponentRange {
 public:
  DoubleExponentRange() : savedMin(mpfr_get_emin()), savedMax(mpfr_get_emax()) {
    mpfr_set_emin(SmallestSubnormalExponent);
    mpfr_set_emax(OverflowExponent);
  }
  ~DoubleExponentRange() {
    mpfr_set_emin(savedMin);
    mpfr_set_emax(savedMax);
  }
  DoubleExponentRange(const DoubleExponentRange&) = delete;
  DoubleExponentRange& operator=(const DoubleExponentRange&) = delete;

 private:
  mpfr_exp_t savedMin;
  mpfr_exp_t savedMax;
};

}  // namespace

const char* NameOf(Function function) {
  switch (function) {
    case Function::Sin:
      return "sin";
    case Function::Cos:
      return "cos";
    case Function::Atan2:
      return "atan2";
    case Function::Pow:
      return "pow";
  }
  return "?";
}

MpfrReference::MpfrReference() {
  mpfr_init2(first, DoublePrecision);
  mpfr_init2(second, DoublePrecision);
  mpfr_init2(rounded, DoublePrecision);
  mpfr_init2(exact, ExactPrecision);
  mpfr_init2(difference, ExactPrecision);
}

MpfrReference::~MpfrReference() {
  mpfr_clear(first);
  mpfr_clear(second);
  mpfr_clear(rounded);
  mpfr_clear(exact);
  mpfr_clear(difference);
}

int MpfrReference::Evaluate(mpfr_ptr result, Function function) {
  switch (function) {
    case Function::Sin:
      return mpfr_sin(result, first, MPFR_RNDN);
    case Function::Cos:
      return mpfr_cos(result, first, MPFR_RNDN);
    case Function::Atan2:
      return mpfr_atan2(result, first, second, MPFR_RNDN);
    case Function::Pow:
      return mpfr_pow(result, first, second, MPFR_RNDN);
  }
  return 0;
}

double MpfrReference::CorrectlyRounded(Function function, double a, double b) {
  mpfr_set_d(first, a, MPFR_RNDN);
  mpfr_set_d(second, b, MPFR_RNDN);
  const DoubleExponentRange doubleRange;
  // MPFR rounds correctly to 53 bits; in the exponent range of doubles,
  // mpfr_subnormalize then rounds a tiny result once more, correctly, to the
  // bits a subnormal double has.
  int ternary = Evaluate(rounded, function);
  ternary = mpfr_check_range(rounded, ternary, MPFR_RNDN);
  mpfr_subnormalize(rounded, ternary, MPFR_RNDN);
  return mpfr_get_d(rounded, MPFR_RNDN);
}

double MpfrReference::ErrorInUlps(double value, Function function, double a, double b) {
  mpfr_set_d(first, a, MPFR_RNDN);
  mpfr_set_d(second, b, MPFR_RNDN);
  Evaluate(exact, function);
  if (mpfr_zero_p(exact) != 0) return value == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
  mpfr_sub_d(difference, exact, value, MPFR_RNDN);
  const mpfr_exp_t ulpExponent =
      std::max(mpfr_get_exp(exact), SmallestNormalExponent) - DoublePrecision;
  mpfr_mul_2si(difference, difference, -ulpExponent, MPFR_RNDN);
  return std::fabs(mpfr_get_d(difference, MPFR_RNDN));
}

std::uint64_t UlpsBetween(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<std::uint64_t>::max();
  // Doubles of one sign are in the order of their magnitude bits as integers.
  constexpr std::uint64_t Magnitude = ~(std::uint64_t{1} << 63);
  const std::uint64_t aMagnitude = numeric::BitsOf(a) & Magnitude;
  const std::uint64_t bMagnitude = numeric::BitsOf(b) & Magnitude;
  if (std::signbit(a) != std::signbit(b)) return aMagnitude + bMagnitude;
  return aMagnitude > bMagnitude ? aMagnitude - bMagnitude : bMagnitude - aMagnitude;
}

}  // namespace numeric_tests
