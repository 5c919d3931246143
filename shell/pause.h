// The pause screen, entered on the first frame of a press of the pause button.
#pragma once

#include "controls/control_state.h"

void CheckPause(ControlState& controls);
