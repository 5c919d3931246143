// A browser page has no processes to spare to ask about OpenGL: the picture
// goes to the canvas through the window's surface.
#include "kit/window/window_internal.h"

namespace kit::detail {

bool DisplayHasHardwareOpenGl() { return false; }

}  // namespace kit::detail
