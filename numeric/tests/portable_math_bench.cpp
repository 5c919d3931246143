// What a call of each portable function costs beside the standard library's,
// on arguments of the game's ranges (numeric/tests/game_arguments.h): angles
// within 20 rad, atan2 of pixel offsets, pow of x in (0, 3] and y in [0, 3).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "numeric/portable_math.h"
#include "numeric/tests/game_arguments.h"

namespace {

// Indices wrap at this length, so a run of more than 4096 iterations meets the same arguments
// again in the same order.
constexpr std::size_t ArgumentCount = 4096;  // a power of two, cycled through

// Each call builds a new generator from the range's name alone, so the sin and cos benchmarks ask
// for their arguments in the same way.
std::vector<double> Angles() {
  const numeric_tests::AngleRange& range = numeric_tests::AngleRanges[0];
  numeric_tests::SplitMix64 random = numeric_tests::GeneratorForRange(range.name);
  std::vector<double> angles(ArgumentCount);
  for (double& angle : angles) angle = range.draw(random);
  return angles;
}

std::vector<numeric_tests::Pair> Pairs(const numeric_tests::PairRange& range) {
  numeric_tests::SplitMix64 random = numeric_tests::GeneratorForRange(range.name);
  std::vector<numeric_tests::Pair> pairs(ArgumentCount);
  for (numeric_tests::Pair& pair : pairs) pair = range.draw(random);
  return pairs;
}

// The std names are overloaded; each wrapper fixes the double version, giving one plain function
// that can serve as a template argument.
double StdSin(double x) { return std::sin(x); }
double StdCos(double x) { return std::cos(x); }
double StdAtan2(double y, double x) { return std::atan2(y, x); }
double StdPow(double x, double y) { return std::pow(x, y); }

// The function is a template argument, not a pointer held at run time, so the compiler can call it
// directly. Both sides of a comparison go through this same loop and carry the same overhead.
template <double (*Function)(double)>
void OfAngles(benchmark::State& state) {
  // Filled before the loop, so drawing the arguments is not timed.
  const std::vector<double> angles = Angles();
  std::size_t i = 0;
  for (auto _ : state) {
    // Without DoNotOptimize the compiler could drop a call whose result nobody uses.
    benchmark::DoNotOptimize(Function(angles[i]));
    // For a power of two the remainder is just the low 12 bits, which spares the timed loop a
    // division: 4095 + 1 wraps to 0.
    i = (i + 1) % ArgumentCount;
  }
  state.SetItemsProcessed(state.iterations());
}

template <double (*Function)(double, double)>
void OfPairs(benchmark::State& state, const numeric_tests::PairRange& range) {
  const std::vector<numeric_tests::Pair> pairs = Pairs(range);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Function(pairs[i].first, pairs[i].second));
    i = (i + 1) % ArgumentCount;
  }
  state.SetItemsProcessed(state.iterations());
}

void PortableSinBench(benchmark::State& state) { OfAngles<PortableSin>(state); }
void StdSinBench(benchmark::State& state) { OfAngles<StdSin>(state); }
void PortableCosBench(benchmark::State& state) { OfAngles<PortableCos>(state); }
void StdCosBench(benchmark::State& state) { OfAngles<StdCos>(state); }
void PortableAtan2Bench(benchmark::State& state) {
  OfPairs<PortableAtan2>(state, numeric_tests::Atan2Ranges[0]);
}
void StdAtan2Bench(benchmark::State& state) {
  OfPairs<StdAtan2>(state, numeric_tests::Atan2Ranges[0]);
}
void PortablePowBench(benchmark::State& state) {
  OfPairs<PortablePow>(state, numeric_tests::PowRanges[2]);
}
// Must name the same range as PortablePowBench, or the two times cannot be compared.
void StdPowBench(benchmark::State& state) { OfPairs<StdPow>(state, numeric_tests::PowRanges[2]); }

BENCHMARK(PortableSinBench);
BENCHMARK(StdSinBench);
BENCHMARK(PortableCosBench);
BENCHMARK(StdCosBench);
BENCHMARK(PortableAtan2Bench);
BENCHMARK(StdAtan2Bench);
BENCHMARK(PortablePowBench);
BENCHMARK(StdPowBench);

}  // namespace

BENCHMARK_MAIN();
