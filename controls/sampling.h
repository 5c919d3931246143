// Reading the pad and keyboard into the control record, once per frame.
#pragma once

#include "controls/control_state.h"

void SampleControls(ControlState& controls);
