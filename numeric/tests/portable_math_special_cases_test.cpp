// The special values of C99 Annex F, and results known exactly, written by
// hand: signed zeros, infinities, NaN, atan2's quadrants, pow's integer and
// non-integer exponents, overflow and underflow.

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "numeric/float_bits.h"
#include "numeric/portable_math.h"
#include "numeric/tests/mpfr_reference.h"

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double MinSubnormal = 0x1p-1074;
constexpr double Max = 0x1.fffffffffffffp+1023;
constexpr double Pi = 0x1.921fb54442d18p+1;
constexpr double PiOver2 = 0x1.921fb54442d18p+0;
constexpr double PiOver4 = 0x1.921fb54442d18p-1;
constexpr double ThreePiOver4 = 0x1.2d97c7f3321d2p+1;

struct UnaryCase {
  double x;
  double expected;
};

struct BinaryCase {
  double a;
  double b;
  double expected;
};

std::string Show(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// Bit for bit: the sign of a zero counts, and the one NaN is the quiet NaN.
void ExpectSameBits(double actual, double expected, const std::string& call) {
  EXPECT_EQ(numeric::BitsOf(actual), numeric::BitsOf(expected))
      << call << " gives " << Show(actual) << ", expected " << Show(expected);
}

void CheckUnary(const char* name, double (*function)(double), const std::vector<UnaryCase>& cases) {
  for (const UnaryCase& c : cases) {
    ExpectSameBits(function(c.x), c.expected, std::string(name) + "(" + Show(c.x) + ")");
  }
}

void CheckBinary(const char* name, double (*function)(double, double),
                 const std::vector<BinaryCase>& cases) {
  for (const BinaryCase& c : cases) {
    ExpectSameBits(function(c.a, c.b), c.expected,
                   std::string(name) + "(" + Show(c.a) + ", " + Show(c.b) + ")");
  }
}

TEST(PortableSinSpecialCases, MatchAnnexF) {
  CheckUnary("PortableSin", PortableSin,
             {
                 {0.0, 0.0},
                 {-0.0, -0.0},
                 {MinSubnormal, MinSubnormal},
                 {-MinSubnormal, -MinSubnormal},
                 {-0x1p-30, -0x1p-30},  // sin x rounds to x below 2^-26
                 {Inf, NaN},
                 {-Inf, NaN},
                 {NaN, NaN},
                 {-NaN, NaN},
             });
}

TEST(PortableCosSpecialCases, MatchAnnexF) {
  CheckUnary("PortableCos", PortableCos,
             {
                 {0.0, 1.0},
                 {-0.0, 1.0},
                 {MinSubnormal, 1.0},
                 {-0x1p-30, 1.0},
                 {Pi, -1.0},  // -1 + (pi - Pi)^2 / 2 rounds to -1
                 {Inf, NaN},
                 {-Inf, NaN},
                 {NaN, NaN},
             });
}

TEST(PortableAtan2SpecialCases, MatchAnnexF) {
  CheckBinary("PortableAtan2", PortableAtan2,
              {
                  // y = 0: the sign of y, and pi on the side of negative x.
                  {0.0, 0.0, 0.0},
                  {-0.0, 0.0, -0.0},
                  {0.0, -0.0, Pi},
                  {-0.0, -0.0, -Pi},
                  {0.0, 5.0, 0.0},
                  {-0.0, 5.0, -0.0},
                  {0.0, -5.0, Pi},
                  {-0.0, -5.0, -Pi},
                  {0.0, Inf, 0.0},
                  {-0.0, -Inf, -Pi},
                  // x = 0.
                  {5.0, 0.0, PiOver2},
                  {5.0, -0.0, PiOver2},
                  {-5.0, 0.0, -PiOver2},
                  {-5.0, -0.0, -PiOver2},
                  // Infinities.
                  {Inf, Inf, PiOver4},
                  {-Inf, Inf, -PiOver4},
                  {Inf, -Inf, ThreePiOver4},
                  {-Inf, -Inf, -ThreePiOver4},
                  {5.0, Inf, 0.0},
                  {-5.0, Inf, -0.0},
                  {5.0, -Inf, Pi},
                  {-5.0, -Inf, -Pi},
                  {Inf, 5.0, PiOver2},
                  {Inf, -5.0, PiOver2},
                  {-Inf, -5.0, -PiOver2},
                  // The diagonals of the four quadrants, and the axes of the stick.
                  {1.0, 1.0, PiOver4},
                  {1.0, -1.0, ThreePiOver4},
                  {-1.0, -1.0, -ThreePiOver4},
                  {-1.0, 1.0, -PiOver4},
                  {700.0, -700.0, ThreePiOver4},
                  {1000.0, 0.0, PiOver2},
                  {0.0, -1000.0, Pi},
                  {-1000.0, 0.0, -PiOver2},
                  // Ratios too large or too small to matter.
                  {1.0, MinSubnormal, PiOver2},
                  {MinSubnormal, -1.0, Pi},
                  {-MinSubnormal, -1.0, -Pi},
                  {MinSubnormal, 1.0, MinSubnormal},
                  {Max, MinSubnormal, PiOver2},
                  // NaN.
                  {NaN, 1.0, NaN},
                  {1.0, NaN, NaN},
                  {NaN, NaN, NaN},
                  {0.0, NaN, NaN},
                  {-NaN, Inf, NaN},
              });
}

TEST(PortablePowSpecialCases, MatchAnnexF) {
  CheckBinary("PortablePow", PortablePow,
              {
                  // y = 0 and x = 1 give 1, even with NaN.
                  {0.0, 0.0, 1.0},
                  {-0.0, -0.0, 1.0},
                  {-2.0, 0.0, 1.0},
                  {Inf, -0.0, 1.0},
                  {-Inf, 0.0, 1.0},
                  {NaN, 0.0, 1.0},
                  {1.0, NaN, 1.0},
                  {1.0, Inf, 1.0},
                  {1.0, -Inf, 1.0},
                  {1.0, -3.5, 1.0},
                  {-1.0, Inf, 1.0},
                  {-1.0, -Inf, 1.0},
                  // NaN otherwise, and for negative x with y not an integer.
                  {NaN, 1.0, NaN},
                  {2.0, NaN, NaN},
                  {NaN, NaN, NaN},
                  {-8.0, 1.0 / 3.0, NaN},
                  {-2.0, 0.5, NaN},
                  {-1.0, 0.5, NaN},
                  {-Max, 1.5, NaN},
                  // Negative x with integer y: the sign of an odd power.
                  {-2.0, 3.0, -8.0},
                  {-2.0, 2.0, 4.0},
                  {-2.0, -3.0, -0.125},
                  {-3.0, 3.0, -27.0},
                  {-1.0, 0x1p52 + 1.0, -1.0},
                  {-1.0, 0x1p53, 1.0},
                  {-2.0, 1.0, -2.0},
                  {-2.0, -1.0, -0.5},
                  // Exact powers.
                  {2.0, 10.0, 1024.0},
                  {10.0, 3.0, 1000.0},
                  {10.0, 22.0, 1e22},
                  {4.0, 0.5, 2.0},
                  {9.0, 0.5, 3.0},
                  {MinSubnormal, 0.5, 0x1p-537},
                  {2.0, 1023.0, 0x1p1023},
                  {2.0, -1074.0, MinSubnormal},
                  {0.5, 1074.0, MinSubnormal},
                  {2.0, -1023.0, 0x1p-1023},  // subnormal with the top fraction bit set
                  {0.5, 1023.0, 0x1p-1023},
                  // Overflow to infinity, underflow to zero, with the sign of odd powers.
                  {2.0, 1024.0, Inf},
                  {-2.0, 1025.0, -Inf},
                  {-2.0, 1024.0, Inf},
                  {10.0, 309.0, Inf},
                  {0.5, -1024.0, Inf},
                  {MinSubnormal, -1.5, Inf},
                  {2.0, -1075.0, 0.0},  // halfway to the smallest subnormal: to even, 0
                  {-2.0, -1075.0, -0.0},
                  {10.0, -400.0, 0.0},
                  {Max, -2.5, 0.0},
                  // |y| beyond 2^31 and 2^64.
                  {2.0, 0x1p40, Inf},
                  {-2.0, 0x1p40 + 1.0, -Inf},
                  {0.5, 0x1p40 + 1.0, 0.0},
                  {-0.5, 0x1p40 + 1.0, -0.0},
                  {1.5, -0x1p40, 0.0},
                  {2.0, 1e300, Inf},
                  {-2.0, 1e300, Inf},
                  {0.999, 1e300, 0.0},
                  {0.999, -1e300, Inf},
                  {1.5, -1e300, 0.0},
                  // Zeros.
                  {0.0, 3.0, 0.0},
                  {-0.0, 3.0, -0.0},
                  {-0.0, 2.0, 0.0},
                  {-0.0, 0.5, 0.0},
                  {-0.0, Inf, 0.0},
                  {0.0, -3.0, Inf},
                  {-0.0, -3.0, -Inf},
                  {-0.0, -2.0, Inf},
                  {-0.0, -0.5, Inf},
                  {0.0, -Inf, Inf},
                  {-0.0, -Inf, Inf},
                  // Infinities.
                  {Inf, 0.5, Inf},
                  {Inf, -0.5, 0.0},
                  {-Inf, 3.0, -Inf},
                  {-Inf, 2.0, Inf},
                  {-Inf, 0.5, Inf},
                  {-Inf, -3.0, -0.0},
                  {-Inf, -2.0, 0.0},
                  {-Inf, -0.5, 0.0},
                  {0.5, Inf, 0.0},
                  {-0.5, Inf, 0.0},
                  {0.5, -Inf, Inf},
                  {2.0, Inf, Inf},
                  {-2.0, Inf, Inf},
                  {2.0, -Inf, 0.0},
              });
}

// Arguments known to be hard, with their correctly rounded results written
// down: each result is that value or a double next to it.
TEST(PortableMathHardArguments, WithinOneUlpOfValuesKnownByHand) {
  struct HardCase {
    const char* call;
    double actual;
    double correctlyRounded;
  };
  const HardCase cases[] = {
      // The double nearest a multiple of pi/2 leaves only pi's tail.
      {"sin(Pi)", PortableSin(Pi), 0x1.1a62633145c07p-53},
      {"sin(2 Pi)", PortableSin(2 * Pi), -0x1.1a62633145c07p-52},
      {"cos(Pi / 2)", PortableCos(PiOver2), 0x1.1a62633145c07p-54},
      {"cos(3 Pi / 2)", PortableCos(0x1.2d97c7f3321d2p+2), -0x1.a79394c9e8a0ap-53},
      {"sin(2^20 Pi / 2)", PortableSin(0x1.921fb54442d18p+20), -0x1.1a62633145c07p-34},
      // Huge arguments, through the Payne-Hanek reduction.
      {"sin(1e22)", PortableSin(1e22), -0x1.b453ab76bf397p-1},
      {"cos(1e22)", PortableCos(1e22), 0x1.0be2cef01c8f4p-1},
      {"sin(2^1023)", PortableSin(0x1p1023), 0x1.205248cbdb76p-1},
      {"cos(2^1023)", PortableCos(0x1p1023), -0x1.a719f26c232bfp-1},
      {"sin(Max)", PortableSin(Max), 0x1.452fc98b34e97p-8},
      {"cos(Max)", PortableCos(Max), -0x1.fffe62ecfab75p-1},
      {"atan2(1, 2)", PortableAtan2(1.0, 2.0), 0x1.dac670561bb4fp-2},
      {"atan2(-3, -4)", PortableAtan2(-3.0, -4.0), -0x1.3fc176b7a856p+1},
      {"pow(2, 0.5)", PortablePow(2.0, 0.5), 0x1.6a09e667f3bcdp+0},
      {"pow(2, -0.5)", PortablePow(2.0, -0.5), 0x1.6a09e667f3bcdp-1},
      {"pow(10, -1)", PortablePow(10.0, -1.0), 0.1},
      {"pow(10, -10)", PortablePow(10.0, -10.0), 1e-10},
      // |1 - x| <= 2^-20 with |y| > 2^31: the series for log near 1.
      {"pow(1 + 2^-52, 2^32)", PortablePow(0x1.0000000000001p+0, 0x1p32), 0x1.00001000008p+0},
      {"pow(1 - 2^-53, 2^62)", PortablePow(0x1.fffffffffffffp-1, 0x1p62), 0x1.44109edb2088fp-739},
      // Subnormal results.
      {"pow(5, -460)", PortablePow(5.0, -460.0), 0x0.000000000003cp-1022},
      {"pow(2, -1022.5)", PortablePow(2.0, -1022.5), 0x0.b504f333f9de6p-1022},
      {"pow(10, -308.5)", PortablePow(10.0, -308.5), 0x0.2461fbf7d24aap-1022},
  };
  for (const HardCase& c : cases) {
    EXPECT_LE(numeric_tests::UlpsBetween(c.actual, c.correctlyRounded), 1u)
        << c.call << " gives " << Show(c.actual) << ", correctly rounded "
        << Show(c.correctlyRounded);
  }
}

}  // namespace
