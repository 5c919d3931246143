// Window or full screen, switched by the player with F11 or Alt+Enter inside
// the kit, so the game never sees it; the pointer hidden in full screen.
#pragma once

#include <SDL2/SDL.h>

namespace kit::detail {

// F11, or Enter with Alt held: the keys that switch between window and full screen.
bool IsFullscreenKey(const SDL_KeyboardEvent& key);

// Takes the events that belong to the display. True when the event is used up
// here (the full-screen keys, repeats included) and the game's input must not
// see it; window changes are noted and passed on.
bool HandleDisplayEvent(const SDL_Event& event);

// Puts the pointer in step with the window's mode (after it is made).
void MatchCursorToWindowMode();

// True once after anything may have spoiled what is outside the picture
// (a new window surface, a resize, a mode switch, an uncovered window).
bool TakeBordersSpoiled();
void SpoilBorders();

// True once after the window was uncovered, shown, restored or resized: the
// last frame must be shown again, as the game may not draw for a while.
bool TakeRepaintRequested();

}  // namespace kit::detail
