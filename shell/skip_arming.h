// Skipping the logo and the title: any input skips the screen, but
// only once everything has been let go since the screen began, so a key still
// held from before does not skip it.
#pragma once

// Polls the input; true when the screen should be skipped now.
bool ShouldSkip(bool& skipArmed);
