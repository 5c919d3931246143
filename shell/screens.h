// The logo, the title crawl and the start screen.
#pragma once

#include <functional>

#include "backdrop/starfield.h"

void ShowLogo();
// betweenFrames, when given, runs after each presented frame of the crawl that
// the crawl goes on from.
void ShowTitle(const std::function<void()>& betweenFrames = {});
// False when the window was closed there: the game then ends on the run as it
// finished, so that a run's replay ends on its final score.
bool ShowStartScreen(StarLayers& stars);
// Runs recorded before replay version 3 went on through the start screen after
// the window closed (one more key poll and two more frames) and then set up a
// fresh run; playing one back asks for that again.
void KeepStartScreenGoingAfterClose(bool keep);
// One frame of the start screen, the prompt shown or not.
void DrawStartFrame(StarLayers& stars, bool withPrompt);
