// The logo, the title crawl and the start screen.
#pragma once

#include "backdrop/starfield.h"

void ShowLogo();
void ShowTitle();
void ShowStartScreen(StarLayers& stars);
