// The page's touch sticks, read as the first pad: a finger on the left half
// of the picture is the left stick, one on the right half the right stick,
// and the page's pause button is the pad's Start. Only the page has them
// (touch_sticks_page.cpp); on the desktop none are ever touched.
#pragma once

#include "kit/kit.h"
#include "kit/kit_control.h"

namespace kit::detail {

struct TouchSticks {
  // Whether the page has been touched at all: until then there is no touch pad.
  bool used = false;
  // Deflections in the pad's units, within a full deflection
  // (FullStickDeflection, which the page is told with every read), +x right, +y down.
  int moveX = 0;
  int moveY = 0;
  int aimX = 0;
  int aimY = 0;
  bool pauseDown = false;
};

// The sticks as they are now.
TouchSticks ReadTouchSticks();
// Whether a finger is on the picture or the pause button, or touched either
// since the last time this was asked (a quick tap between two looks counts).
bool TouchDown();

// The sticks added to a pad record as a pad's own sticks read: the aim
// stick on the axes and the pause on the button that key.ini binds
// (SetTouchBindings), each axis kept within a full deflection, so that a real
// pad and the touch screen both steer. The second form uses the bindings set.
void AddTouchSticks(const TouchSticks& sticks, const TouchBindings& bindings,
                    DINPUT_JOYSTATE& state);
void AddTouchSticks(const TouchSticks& sticks, DINPUT_JOYSTATE& state);

}  // namespace kit::detail
