// The desktop has no touch sticks: the page alone draws them.
#include "kit/input/touch_sticks.h"

namespace kit::detail {

TouchSticks ReadTouchSticks() { return {}; }
bool TouchDown() { return false; }

}  // namespace kit::detail
