// The device input of the kit: keyboard, mouse, window close and the pads.
#pragma once

#include <SDL2/SDL.h>

#include "kit/kit.h"

namespace kit::detail {

inline constexpr unsigned int PovCentred = 0xFFFFFFFFu;

// An SDL axis reading (-32768..32767) in DirectInput units (-1000..1000), with
// a dead zone around the rest position that reads 0.
int ScaleAxis(int raw);
// A hat direction in hundredths of a degree clockwise from up, diagonals
// included; PovCentred when no direction (or only opposite ones) is held.
unsigned int PovFromDirections(bool up, bool right, bool down, bool left);
// The same for an SDL hat value (SDL_HAT_UP | SDL_HAT_RIGHT ...).
unsigned int PovFromHat(Uint8 hat);

// ---- Pads (input_devices_pads.cpp) -----------------------------------------

// Opens every pad present now; later ones arrive through HandlePadEvent.
void OpenPads();
void ClosePads();
// Pads plugged in and pulled out while running.
void HandlePadEvent(const SDL_Event& event);
int ConnectedPadCount();
// The first connected pad: 0 and its record, or -1 and the empty record.
int ReadFirstPad(DINPUT_JOYSTATE& state);
// Whether any pad has a button down or a stick, trigger or hat pushed.
bool AnyPadInputDown();

}  // namespace kit::detail
