// The page keeps the working folder in the browser's IndexedDB (mounted and
// loaded by the page before the game starts). A save only changes memory, so
// each one is followed by writing the folder back to the browser's storage.
#include "kit/files/page_storage.h"

#include <emscripten.h>

namespace kit::detail {

void StoreSavedFiles() {
  EM_ASM({
    if (Module.hooks.storeSavedFiles) Module.hooks.storeSavedFiles();
  });
}

}  // namespace kit::detail
