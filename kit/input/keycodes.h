// SDL scancodes (physical key positions) to DirectInput key codes.
#pragma once

#include <SDL2/SDL.h>

namespace kit::detail {

// The DirectInput key code of the key at that position, or 0 for a key
// DirectInput has no code for.
int DirectInputKeyCode(SDL_Scancode scancode);

// Keys that lock rather than hold (Caps Lock and the Japanese and Korean
// input-mode keys): the any-key poll ignores them.
bool IsLockingKey(SDL_Scancode scancode);

}  // namespace kit::detail
