// What the window part offers the rest of the kit and shares among its own
// files: the window, showing the back buffer in it, the events it receives,
// the frame clock, and its start-up and shutdown. Nothing outside kit/
// includes this.
#pragma once

#include <SDL2/SDL.h>

#include "kit/window/present_path.h"

namespace kit::detail {

// ---- Start-up, shutdown and events (window.cpp) ----------------------------

// Starts video and opens the window, unless headless is asked for or there is
// no display; false when a window was asked for and cannot be made.
bool StartWindow(bool headless);
void StopWindow();
// Hands every waiting event to the window, the display mode and the input.
void PumpEvents();
// The window is minimised or has lost the focus: the game stands still.
bool WindowHidden();
// Waits up to the given time for one event, and hands it on as PumpEvents does.
void WaitForWindowEvent(int milliseconds);

// ---- Presentation (present.cpp) ---------------------------------------------

// Null when running headless.
SDL_Window* Window();
// Asks what the display offers for presenting, before video starts.
void AskDisplayBeforeOpening();
// Whether the display has OpenGL on a GPU (asked in a child process).
bool DisplayHasHardwareOpenGl();
// Creates the window and whatever presenting needs; false when no window can be made.
bool OpenPresentation(const char* title, bool windowed);
void ClosePresentation();
void SetPresentationTitle(const char* title);
// Shows the back buffer in the window (nothing when headless).
void PresentBackBuffer();
// Shows the last presented frame again (an uncovered, restored or resized window).
void PresentLastFrameAgain();
// The way frames reach the screen, chosen when the window opened.
const PresentChoice& CurrentPresentChoice();

// ---- Inside a browser page (page_window.cpp, the page build only) -------------

// The page shows the canvas smoothed to the largest 4:3 rectangle it has; the
// canvas is the picture enlarged by the next whole factor of that (sharp), as
// the desktop window does it. Sets the window to that size when it differs.
void MatchWindowToPage(SDL_Window* window);
// Asks the page to enter or leave full screen.
void TogglePageFullscreen();
// Hands the page a presented frame (32-bit pixels, rows pitch bytes apart);
// rows [top, bottom) may differ from the frame it was handed last. The page
// counts every frame; it returns true where it drew the picture itself (on
// the GPU), false where the canvas is to be drawn as before.
bool ShowOnPage(const void* pixels, int pitch, int top, int bottom, bool wholeFactorsOnly);
// The page starts the game while it asks for the player's click, so that
// everything before the first frame is done by then: the first frame waits
// here for the click (at once when the page has none to wait for).
void WaitForPlayersGo();

// ---- Frame pacing (frame_pacing.cpp) -----------------------------------

// Waits for the next 1/60 s deadline (at once when pacing is off); with the
// vertical blank as the pacer, the present has waited already.
void WaitForNextFrame();
void UseFramePacer(FramePacer chosen);
void RestartFrameClock();
bool FramePacingOn();

}  // namespace kit::detail
