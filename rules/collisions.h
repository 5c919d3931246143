// The three contact passes of a frame.
#pragma once

#include "enemies/enemy.h"

void CheckShotHits();
void CheckShipHits();
void CheckShipEnemy(const Enemy& enemy);
void CheckItemPickups();
