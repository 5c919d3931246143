// Seeds chosen by what the game's first random draw will be.
#pragma once

#include <functional>

namespace testsupport {

// The smallest seed from 1 up after which the first GetRand(max) satisfies
// wanted; the test fails when none of the first million does.
int SeedWhoseFirstDraw(int max, const std::function<bool(int draw)>& wanted);

}  // namespace testsupport
