// Builds without X11 (the browser's): SDL's window surface always serves.
#include "kit/window/x11_image.h"

namespace kit::detail {

bool OpenWindowImage(SDL_Window* /*window*/) { return false; }
void CloseWindowImage() {}
bool WindowImageOpen() { return false; }
std::optional<WindowImageRows> WindowImageOfSize(int /*width*/, int /*height*/) {
  return std::nullopt;
}
void SendWindowImage(const SDL_Rect& /*area*/) {}
void NoteWindowImageEvent(const SDL_Event& /*event*/) {}

}  // namespace kit::detail
