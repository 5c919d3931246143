// key.ini: the pad bindings.
#pragma once

#include "controls/control_state.h"

void LoadKeyConfig(ControlState& controls);
void WriteDefaultKeyConfig();
