/*
 * Tries seeds in ascending order, reseeding the kit's generator for each.
 */
#include "testsupport/seeds.h"

#include <gtest/gtest.h>

#include "kit/kit.h"

namespace testsupport {

int SeedWhoseFirstDraw(int max, const std::function<bool(int draw)>& wanted) {
  for (int seed = 1; seed < 1000000; ++seed) {
    SRand(seed);
    // This uses up the draw, so a caller must seed again with the result.
    if (wanted(GetRand(max))) return seed;
  }
  ADD_FAILURE() << "no seed gives the wanted first draw of GetRand(" << max << ")";
  return 1;
}

}  // namespace testsupport
