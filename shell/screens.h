// The logo, the title crawl and the start screen.
#pragma once

#include <functional>

#include "backdrop/starfield.h"

void ShowLogo();
// betweenFrames, when given, runs after each presented frame of the crawl that
// the crawl goes on from.
void ShowTitle(const std::function<void()>& betweenFrames = {});
void ShowStartScreen(StarLayers& stars);
// One frame of the start screen, the prompt shown or not.
void DrawStartFrame(StarLayers& stars, bool withPrompt);
