// What the kit does differently inside a browser page.
#pragma once

#include <SDL2/SDL.h>

namespace kit::detail {

// The folder the page's files were packed into; the game's paths are read
// relative to it. The working folder is the player's stored folder instead.
inline constexpr char PageAssetFolder[] = "/assets/";

// The player's folder (keys, settings, scores) lives in memory and is loaded
// from the browser's storage before the game starts: after each save it is
// written back there.
void StoreSavedFiles();

// Asks the page to enter or leave full screen.
void TogglePageFullscreen();

// The page shows the canvas smoothed to the largest 4:3 rectangle it has; the
// canvas is the picture enlarged by the next whole factor of that (sharp), as
// the desktop window does it. Sets the window to that size when it differs.
void MatchWindowToPage(SDL_Window* window);

}  // namespace kit::detail
