/*
 * Makes plain one-colour images by drawing a filled box off-screen, and reads single pixels back.
 */
#include "testsupport/images.h"

#include "kit/kit.h"
#include "kit/kit_control.h"

namespace testsupport {

int SolidImage(int width, int height, unsigned int colour) {
  const int image = MakeScreen(width, height, TRUE);
  SetDrawScreen(image);
  SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
  SetDrawBright(255, 255, 255);
  DrawBox(0, 0, width, height, colour, TRUE);
  SetDrawScreen(DX_SCREEN_BACK);
  return image;
}

// The mask drops the top byte, leaving the three colour bytes.
uint32_t BackBufferPixel(int x, int y) { return kit::ReadBackBufferPixel(x, y) & 0xFFFFFFu; }

}  // namespace testsupport
