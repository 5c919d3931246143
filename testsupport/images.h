// Plain pictures for tests that draw, so that what a test reads back does not
// depend on the game's art.
#pragma once

#include <cstdint>

namespace testsupport {

// An off-screen image of one colour (a GetColor code), opaque over its whole
// area. Drawing goes back to the back buffer afterwards, with no blending and
// full brightness.
int SolidImage(int width, int height, unsigned int colour);

// The back buffer pixel as 0xRRGGBB.
uint32_t BackBufferPixel(int x, int y);

}  // namespace testsupport
