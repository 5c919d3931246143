// Prints one line for each of sin, cos, atan2 and pow: a 64-bit FNV-1a digest
// of the bits of its results over a fixed set of arguments, the game's ranges
// of numeric/tests/game_arguments.h, each drawn twice as often as the
// accuracy test draws it (1.4 to 2.2 million arguments a function), and every
// pairing of special values. Built natively and with emscripten it must print the same
// lines; same_bits_in_webassembly_test.sh compares them.
//   bits_digest        the portable functions
//   bits_digest --std  the standard library's, for comparison

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "numeric/float_bits.h"
#include "numeric/portable_math.h"
#include "numeric/tests/game_arguments.h"

namespace {

// Arguments drawn from each range, for each one the accuracy test draws.
constexpr int DrawsPerTestArgument = 2;

class Fnv1a {
 public:
  void Add(double value) {
    const std::uint64_t bits = numeric::BitsOf(value);
    for (int byte = 0; byte < 8; ++byte) {
      digest ^= (bits >> (8 * byte)) & 0xff;
      digest *= 0x100000001b3u;
    }
  }
  std::uint64_t Value() const { return digest; }

 private:
  std::uint64_t digest = 0xcbf29ce484222325u;
};

constexpr double Specials[] = {
    0.0,
    -0.0,
    0x1p-1074,
    -0x1p-1074,
    0x1p-1022,
    -0x1p-1022,
    0x1p-30,
    0.5,
    -0.5,
    1.0,
    -1.0,
    0x1.0000000000001p+0,
    0x1.fffffffffffffp-1,
    1.5,
    2.0,
    -2.0,
    3.0,
    -3.0,
    0x1.921fb54442d18p+0,
    0x1.921fb54442d18p+1,
    -0x1.921fb54442d18p+1,
    10.0,
    700.0,
    -1000.0,
    0x1p31,
    0x1p40 + 1.0,
    1e22,
    1e300,
    -1e300,
    0x1.fffffffffffffp+1023,
    -0x1.fffffffffffffp+1023,
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
};

struct Functions {
  double (*sin)(double);
  double (*cos)(double);
  double (*atan2)(double, double);
  double (*pow)(double, double);
};

double StdSin(double x) { return std::sin(x); }
double StdCos(double x) { return std::cos(x); }
double StdAtan2(double y, double x) { return std::atan2(y, x); }
double StdPow(double x, double y) { return std::pow(x, y); }

std::uint64_t DigestOfAngles(double (*function)(double)) {
  Fnv1a digest;
  for (const numeric_tests::AngleRange& range : numeric_tests::AngleRanges) {
    numeric_tests::SplitMix64 random = numeric_tests::GeneratorForRange(range.name);
    for (int i = 0; i < range.count * DrawsPerTestArgument; ++i) {
      digest.Add(function(range.draw(random)));
    }
  }
  for (const double x : Specials) digest.Add(function(x));
  return digest.Value();
}

template <class Ranges>
std::uint64_t DigestOfPairs(double (*function)(double, double), const Ranges& ranges) {
  Fnv1a digest;
  for (const numeric_tests::PairRange& range : ranges) {
    numeric_tests::SplitMix64 random = numeric_tests::GeneratorForRange(range.name);
    for (int i = 0; i < range.count * DrawsPerTestArgument; ++i) {
      const numeric_tests::Pair arguments = range.draw(random);
      digest.Add(function(arguments.first, arguments.second));
    }
  }
  for (const double a : Specials) {
    for (const double b : Specials) digest.Add(function(a, b));
  }
  return digest.Value();
}

}  // namespace

int main(int argc, char** argv) {
  const bool standard = argc > 1 && std::strcmp(argv[1], "--std") == 0;
  const Functions functions = standard
                                  ? Functions{StdSin, StdCos, StdAtan2, StdPow}
                                  : Functions{PortableSin, PortableCos, PortableAtan2, PortablePow};
  std::printf("sin %016" PRIx64 "\n", DigestOfAngles(functions.sin));
  std::printf("cos %016" PRIx64 "\n", DigestOfAngles(functions.cos));
  std::printf("atan2 %016" PRIx64 "\n", DigestOfPairs(functions.atan2, numeric_tests::Atan2Ranges));
  std::printf("pow %016" PRIx64 "\n", DigestOfPairs(functions.pow, numeric_tests::PowRanges));
  return 0;
}
