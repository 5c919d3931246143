// One number for the whole play state: the ship, the progress, the score and
// every enemy, shot, explosion and power item, field by field.
#pragma once

#include <cstdint>

#include "enemies/progress.h"
#include "player/ship.h"

// FNV-1a over the fields; a missing ship or progress counts as a marker.
uint64_t PlayStateChecksum(const PlayerShip* ship, const Progress* progress);
