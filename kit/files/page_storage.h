// In a browser page the player's folder (keys, settings, scores) lives in
// memory, loaded from the browser's storage before the game starts. Nothing
// outside kit/files/ includes this.
#pragma once

namespace kit::detail {

// Writes the player's folder back to the browser's storage; after each save.
// The page build only (page_storage.cpp).
void StoreSavedFiles();

}  // namespace kit::detail
