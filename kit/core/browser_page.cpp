// What the kit tells the page around it, when there is one.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <string>

#include "kit/kit_control.h"

namespace kit {

#ifdef __EMSCRIPTEN__

bool RunsInBrowser() { return true; }

void OfferRunToPage(const std::string& replayBytes) {
  // clang-format off
  EM_ASM({
    if (Module.offerRun) Module.offerRun(HEAPU8.slice($0, $0 + $1));
  }, replayBytes.data(), replayBytes.size());
  // clang-format on
}

#else

bool RunsInBrowser() { return false; }

void OfferRunToPage(const std::string& /*replayBytes*/) {}

#endif

}  // namespace kit
