// What the kit's shared pieces, paths and chance, offer every part of the kit.
// Nothing outside kit/ includes this.
#pragma once

#include <string>

namespace kit::detail {

// The game writes paths with a backslash between folder and file; this is
// the same path with forward slashes, as the platform wants it, and in the
// browser a relative one is under the page's packed files.
std::string PortablePath(const std::string& path);
// Only the backslashes made forward slashes: for a path relative to another
// file, such as a model's texture beside its model.
std::string WithForwardSlashes(const std::string& path);

// Seeds from the clock unless SRand has already set a seed (DxLib_Init).
void SeedRandomFromClockUnlessSet();

// In the browser, calls the settings watcher when the page has changed the
// player's settings (browser_page.cpp); elsewhere nothing.
void CheckPageSettings();

}  // namespace kit::detail
