// sin, cos, atan2 and pow against MPFR over a few million arguments of the
// ranges the game uses: every result is the correctly rounded double or one
// next to it, and its error stays below the bound fdlibm keeps. The log shows,
// range by range, how many were correctly rounded and the worst error, in ulps
// of the exact value, with its argument.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "numeric/float_bits.h"
#include "numeric/portable_math.h"
#include "numeric/tests/game_arguments.h"
#include "numeric/tests/mpfr_reference.h"

namespace {

using numeric_tests::Function;
using numeric_tests::MpfrReference;

constexpr int FailuresShownPerRange = 10;

struct Worst {
  double ulps = 0.0;
  double a = 0.0;
  double b = 0.0;
  const char* range = "";
};

struct RangeReport {
  long long count = 0;
  long long correctlyRounded = 0;
  long long beyondOneUlp = 0;
  // Among the results not correctly rounded (those are within half an ulp).
  Worst worst;
};

std::string Arguments(Function function, double a, double b) {
  char text[160];
  if (function == Function::Sin || function == Function::Cos) {
    std::snprintf(text, sizeof text, "x = %a (%.17g)", a, a);
  } else if (function == Function::Atan2) {
    std::snprintf(text, sizeof text, "y = %a (%.17g), x = %a (%.17g)", a, a, b, b);
  } else {
    std::snprintf(text, sizeof text, "x = %a (%.17g), y = %a (%.17g)", a, a, b, b);
  }
  return text;
}

// Compares one result with MPFR's; a zero or an infinity must be met
// exactly, sign included.
void CheckResult(MpfrReference& mpfr, Function function, double ours, double a, double b,
                 RangeReport& report) {
  ++report.count;
  const double expected = mpfr.CorrectlyRounded(function, a, b);
  if (numeric::BitsOf(ours) == numeric::BitsOf(expected)) {
    ++report.correctlyRounded;
    return;
  }
  const bool withinOneUlp =
      std::isfinite(expected) && expected != 0.0 && numeric_tests::UlpsBetween(ours, expected) <= 1;
  if (!withinOneUlp) {
    ++report.beyondOneUlp;
    if (report.beyondOneUlp <= FailuresShownPerRange) {
      ADD_FAILURE() << NameOf(function) << " at " << Arguments(function, a, b) << " gives " << ours
                    << " where the correctly rounded result is " << expected;
    }
    return;
  }
  const double error = mpfr.ErrorInUlps(ours, function, a, b);
  if (error > report.worst.ulps) report.worst = {error, a, b, ""};
}

void Print(Function function, const char* range, const RangeReport& report) {
  std::printf("%-5s %-45s %8lld arguments, %7.3f%% correctly rounded", NameOf(function), range,
              report.count, 100.0 * report.correctlyRounded / report.count);
  if (report.worst.ulps > 0.0) {
    std::printf(", worst error %.4f ulp at %s\n", report.worst.ulps,
                Arguments(function, report.worst.a, report.worst.b).c_str());
  } else {
    std::printf("\n");
  }
}

class AccuracyCheck {
 public:
  AccuracyCheck(Function function, double errorBound)
      : function(function), errorBound(errorBound) {}

  template <class Draw, class Evaluate>
  void Range(const char* name, int count, Draw draw, Evaluate evaluate) {
    numeric_tests::SplitMix64 random = numeric_tests::GeneratorForRange(name);
    RangeReport report;
    for (int i = 0; i < count; ++i) {
      const numeric_tests::Pair arguments = draw(random);
      CheckResult(mpfr, function, evaluate(arguments.first, arguments.second), arguments.first,
                  arguments.second, report);
    }
    Print(function, name, report);
    EXPECT_EQ(report.beyondOneUlp, 0) << NameOf(function) << ", " << name << ": "
                                      << report.beyondOneUlp << " results beyond 1 ulp";
    EXPECT_LT(report.worst.ulps, errorBound)
        << NameOf(function) << ", " << name << ": an error of " << report.worst.ulps << " ulp at "
        << Arguments(function, report.worst.a, report.worst.b);
    if (report.worst.ulps > overall.ulps)
      overall = {report.worst.ulps, report.worst.a, report.worst.b, name};
  }

  // The worst of all ranges, in the log and among the test's properties.
  void Summarize() const {
    const std::string where = Arguments(function, overall.a, overall.b);
    std::printf("%-5s worst error of all ranges: %.4f ulp at %s (%s)\n", NameOf(function),
                overall.ulps, where.c_str(), overall.range);
    testing::Test::RecordProperty("worst_error_ulp", std::to_string(overall.ulps));
    testing::Test::RecordProperty("worst_error_at", where);
  }

 private:
  Function function;
  double errorBound;
  MpfrReference mpfr;
  Worst overall;
};

// fdlibm's sin, cos and pow err by less than 1 ulp. Its atan2 can err by
// more, as it rounds y/x before taking atan: the bound is as far as a double
// next to the correctly rounded one can be.
constexpr double SinCosPowErrorBound = 1.0;
constexpr double Atan2ErrorBound = 1.5;

void CheckAngles(Function function, double (*ours)(double)) {
  AccuracyCheck check(function, SinCosPowErrorBound);
  for (const numeric_tests::AngleRange& range : numeric_tests::AngleRanges) {
    check.Range(
        range.name, range.count,
        [&range](numeric_tests::SplitMix64& random) {
          return numeric_tests::Pair{range.draw(random), 0.0};
        },
        [ours](double x, double) { return ours(x); });
  }
  check.Summarize();
}

template <std::size_t N>
void CheckPairs(Function function, double (*ours)(double, double), double errorBound,
                const std::array<numeric_tests::PairRange, N>& ranges) {
  AccuracyCheck check(function, errorBound);
  for (const numeric_tests::PairRange& range : ranges)
    check.Range(range.name, range.count, range.draw, ours);
  check.Summarize();
}

// The yardstick itself: MPFR's rounding, the error measure and the distance
// in doubles, on values known by hand.
TEST(MpfrReference, MeasuresKnownValues) {
  MpfrReference mpfr;
  EXPECT_EQ(mpfr.CorrectlyRounded(Function::Sin, 1.0), 0x1.aed548f090ceep-1);
  EXPECT_EQ(mpfr.CorrectlyRounded(Function::Atan2, 1.0, -1.0), 0x1.2d97c7f3321d2p+1);
  EXPECT_EQ(mpfr.CorrectlyRounded(Function::Pow, 2.0, -1074.0), 0x1p-1074);
  EXPECT_EQ(mpfr.CorrectlyRounded(Function::Pow, 2.0, -1075.0), 0.0);
  EXPECT_EQ(mpfr.CorrectlyRounded(Function::Pow, 2.0, 1024.0), HUGE_VAL);
  // pi/2 - 0x1.921fb54442d18p+0 is 0.2758 ulp of 2^-52.
  EXPECT_NEAR(mpfr.ErrorInUlps(0x1.921fb54442d18p+0, Function::Atan2, 1.0, 0.0), 0.2758, 1e-4);
  EXPECT_NEAR(mpfr.ErrorInUlps(0x1.921fb54442d19p+0, Function::Atan2, 1.0, 0.0), 0.7242, 1e-4);
  EXPECT_EQ(numeric_tests::UlpsBetween(1.0, 0x1.0000000000001p+0), 1u);
  EXPECT_EQ(numeric_tests::UlpsBetween(1.0, 0x1.fffffffffffffp-1), 1u);
  EXPECT_EQ(numeric_tests::UlpsBetween(-0x1p-1074, 0x1p-1074), 2u);
  EXPECT_EQ(numeric_tests::UlpsBetween(-0.0, 0.0), 0u);
  EXPECT_EQ(numeric_tests::UlpsBetween(1.0, 1.0), 0u);
}

TEST(PortableSinAccuracy, WithinOneUlpOfMpfrOverTheGameRanges) {
  CheckAngles(Function::Sin, PortableSin);
}

TEST(PortableCosAccuracy, WithinOneUlpOfMpfrOverTheGameRanges) {
  CheckAngles(Function::Cos, PortableCos);
}

TEST(PortableAtan2Accuracy, WithinOneUlpOfMpfrOverTheGameRanges) {
  CheckPairs(Function::Atan2, PortableAtan2, Atan2ErrorBound, numeric_tests::Atan2Ranges);
}

TEST(PortablePowAccuracy, WithinOneUlpOfMpfrOverTheGameRanges) {
  CheckPairs(Function::Pow, PortablePow, SinCosPowErrorBound, numeric_tests::PowRanges);
}

}  // namespace
