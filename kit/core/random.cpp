// GetRand: a PCG32 generator (O'Neill's XSH-RR output), so that one seed gives
// the same sequence on every machine.
#include <chrono>
#include <cstdint>

#include "kit/core/core_internal.h"
#include "kit/kit.h"

namespace {

// One generator step moves state on by a multiply and add modulo 2^64, and increment picks which
// sequence is walked.
struct Pcg32 {
  uint64_t state = 0x853c49e6748fea9bULL;
  uint64_t increment = 0xda3e39cb94b95bdbULL;
};

Pcg32 generator;
bool seeded = false;

uint32_t NextBits() {
  const uint64_t old = generator.state;
  generator.state = old * 6364136223846793005ULL + generator.increment;
  const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<uint32_t>(old >> 59u);
  // The top five bits of the old state give a rotation of 0 to 31. At 0 the mask turns a shift by
  // 32, which is undefined, into a shift by 0.
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

void Seed(uint64_t seed) {
  generator.state = 0;
  // The low bit is set because the increment must be odd for the state to pass through all 2^64
  // values.
  generator.increment = (0x14057b7ef767814fULL << 1u) | 1u;
  NextBits();
  generator.state += seed;
  NextBits();
  seeded = true;
}

// A uniform draw from 0..range-1 without bias (Lemire's multiply-and-reject).
uint32_t Bounded(uint32_t range) {
  uint64_t product = uint64_t{NextBits()} * range;
  auto low = static_cast<uint32_t>(product);
  if (low < range) {
    // This is 2^32 modulo range: for range 6 it is 4, so a product whose low half is 0 to 3 is
    // drawn again.
    const uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = uint64_t{NextBits()} * range;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<uint32_t>(product >> 32u);
}

}  // namespace

namespace kit::detail {

void SeedRandomFromClockUnlessSet() {
  if (seeded) return;
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  Seed(static_cast<uint64_t>(ticks));
}

}  // namespace kit::detail

int GetRand(int max) {
  if (max <= 0) return 0;
  // The upper bound is inclusive, and adding 1 after the cast keeps INT_MAX from overflowing.
  return static_cast<int>(Bounded(static_cast<uint32_t>(max) + 1u));
}

int SRand(int seed) {
  Seed(static_cast<uint64_t>(static_cast<int64_t>(seed)));
  return 0;
}
