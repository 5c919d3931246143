// The play area: the screen and the margins beyond it where play goes on.
#pragma once

#include "kit/kit.h"

// Shots, enemy bullets and power items fly on until this far beyond an edge.
inline constexpr double FlightMargin = 100.0;
// Waves enter this far beyond an edge, and Cruisers leave there.
inline constexpr double EntryMargin = 96.0;
