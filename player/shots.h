// The ship's shots: firing, flight and drawing.
#pragma once

#include "world/entity_list.h"

struct Shot {
  double x;
  double y;
  double angle;
  bool alive;
};

extern EntityList<Shot> shotList;

struct PlayerShip;

void FireShots(const PlayerShip& ship);
void SpawnShot(double x, double y, double angle);
void MoveShots();
void DrawShots();
