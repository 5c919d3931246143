// The window inside a browser page: the page decides its size and its full
// screen, the window follows.
#include <emscripten.h>

#include <algorithm>

#include "kit/kit.h"
#include "kit/window/window_internal.h"

namespace kit::detail {
namespace {

// The page asks for 1 where the browser enlarges the canvas sharp itself;
// elsewhere for the next whole factor of the picture. Beyond this the copy to
// the canvas costs more than the sharpness gains: a larger page smooths the
// last step.
constexpr int MaxCanvasFactor = 3;

}  // namespace

void MatchWindowToPage(SDL_Window* window) {
  const int asked =
      EM_ASM_INT({ return Module.hooks.pictureFactor ? Module.hooks.pictureFactor() : 1; });
  const int factor = std::clamp(asked, 1, MaxCanvasFactor);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (width != ScreenWidth * factor || height != ScreenHeight * factor) {
    SDL_SetWindowSize(window, ScreenWidth * factor, ScreenHeight * factor);
  }
}

void TogglePageFullscreen() {
  EM_ASM({
    if (Module.hooks.toggleFullscreen) Module.hooks.toggleFullscreen();
  });
}

bool ShowOnPage(const void* pixels, int pitch, int top, int bottom, bool wholeFactorsOnly) {
  // clang-format off
  return EM_ASM_INT({
    return Module.hooks.showPicture ? Module.hooks.showPicture($0, $1, $2, $3, $4) : 0;
  }, pixels, pitch, top, bottom, wholeFactorsOnly ? 1 : 0) != 0;
  // clang-format on
}

namespace {

// clang-format off
EM_ASYNC_JS(void, AwaitPlayersGo, (), {
  await Module.hooks.waitForGo();
});
// clang-format on

}  // namespace

void WaitForPlayersGo() {
  if (EM_ASM_INT({ return Module.hooks.waitForGo ? 1 : 0; }) == 0) return;
  AwaitPlayersGo();
}

}  // namespace kit::detail
