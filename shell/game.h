// Start-up, the frame loop and shutdown of one run of the program.
#pragma once

#include <functional>

// Starts the kit, shows the opening screens, plays until the window is closed
// and shuts the kit down. Returns the process exit code: -1 when the kit
// cannot start, 0 after a normal shutdown. Whoever wants a reproducible run
// installs the kit's input source and random seed before calling it.
// afterLoop, when given, runs once the frame loop has ended, while the play
// state is still published and before the kit shuts down.
int RunGame(const std::function<void()>& afterLoop = {});
