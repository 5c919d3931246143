// On X11, the window's picture in an image of the kit's own in memory shared
// with the X server. SDL's window surface waits for the server to take each
// frame (a round trip, a sleep and a wake-up of the game every frame); this
// image is sent without waiting, and the server says when it has taken it.
// Where it cannot be had (another video driver, a remote server, no shared
// memory, a window format of other colours), SDL's window surface serves.
#pragma once

#include <SDL2/SDL.h>

#include <optional>

#include "kit/window/letterbox.h"

namespace kit::detail {

// Prepares the image for the window; false when the window surface must serve.
bool OpenWindowImage(SDL_Window* window);
void CloseWindowImage();
bool WindowImageOpen();

struct WindowImageRows {
  PixelRows rows;
  // Made afresh (the first frame or a new size): nothing of it is shown yet.
  bool fresh = false;
};
// The image at the window's size, ready to be drawn into: the server has
// taken the last one sent. Nothing when it cannot be made at this size; the
// image is closed then and the window surface serves from there on.
std::optional<WindowImageRows> WindowImageOfSize(int width, int height);
// Sends an area of the image to the same place in the window.
void SendWindowImage(const SDL_Rect& area);
// The server's word that it has taken an image, among the window's events.
void NoteWindowImageEvent(const SDL_Event& event);

}  // namespace kit::detail
