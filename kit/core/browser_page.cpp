// What the kit tells the page around it, when there is one, and what it asks
// it. Every function named here is listed in shell/web/page_hooks.js.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <functional>
#include <string>
#include <utility>

#include "kit/core/core_internal.h"
#include "kit/kit_control.h"

namespace kit {
namespace {

std::function<void()> settingsWatcher;

}  // namespace

void SetPageSettingsWatcher(std::function<void()> watcher) { settingsWatcher = std::move(watcher); }

#ifdef __EMSCRIPTEN__

bool RunsInBrowser() { return true; }

void OfferRunToPage(const std::string& replayBytes, int32_t score) {
  // clang-format off
  EM_ASM({
    if (Module.hooks.offerRun) Module.hooks.offerRun(HEAPU8.slice($0, $0 + $1), $2);
  }, replayBytes.data(), replayBytes.size(), score);
  // clang-format on
}

void ShowPlayStateToPage(PlayState state) {
  const char* name = state == PlayState::StartScreen ? "start"
                     : state == PlayState::Playing   ? "playing"
                                                     : "paused";
  // clang-format off
  EM_ASM({
    if (Module.hooks.showPlayState) Module.hooks.showPlayState(UTF8ToString($0));
  }, name);
  // clang-format on
}

namespace detail {

void CheckPageSettings() {
  const bool changed =
      EM_ASM_INT({
        return Module.hooks.takeSettingsChange && Module.hooks.takeSettingsChange() ? 1 : 0;
      }) != 0;
  if (changed && settingsWatcher) settingsWatcher();
}

}  // namespace detail

#else

bool RunsInBrowser() { return false; }

void OfferRunToPage(const std::string& /*replayBytes*/, int32_t /*score*/) {}

void ShowPlayStateToPage(PlayState /*state*/) {}

namespace detail {

void CheckPageSettings() {}

}  // namespace detail

#endif

}  // namespace kit
