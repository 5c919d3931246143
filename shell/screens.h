// The logo, the title crawl and the start screen.
#pragma once

#include "backdrop/starfield.h"

void ShowLogo();
void ShowTitle();
void ShowStartScreen(StarLayers& stars);
// One frame of the start screen, the prompt shown or not.
void DrawStartFrame(StarLayers& stars, bool withPrompt);
