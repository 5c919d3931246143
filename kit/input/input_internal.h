// What the input part offers the rest of the kit: its start-up and shutdown,
// the events it is given, and the source the game's input calls read.
// Nothing outside kit/ includes this.
#pragma once

#include <SDL2/SDL.h>

#include "kit/kit_control.h"

namespace kit::detail {

// The hints SDL reads for the pads. Set before SDL starts: its threads read
// the hint list without a lock.
void SetInputHints();
// Opens the pads and tracks their coming and going.
void StartInput();
void StopInput();
// Gives one SDL event to the device input.
void HandleInputEvent(const SDL_Event& event);

// The source installed by kit::SetInputSource, or the devices.
kit::InputSource& ActiveInputSource();

}  // namespace kit::detail
