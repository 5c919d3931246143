// The ship's shots: firing, flight and drawing.
#pragma once

#include "player/ship.h"
#include "world/entity_list.h"

struct Shot {
  double x;
  double y;
  double angle;
  bool alive;
};

extern EntityList<Shot> shotList;

void FireShots(const PlayerShip& ship);
void SpawnShot(double x, double y, double angle);
void MoveShots();
void DrawShots();
