// Power items: pickups that widen the ship's fire.
#pragma once

#include <cstdint>

#include "world/entity_list.h"

struct PowerItem {
  bool alive;
  double x;
  double y;
  double vx;
  double vy;
};

extern EntityList<PowerItem> powerItemList;

extern int32_t powerItemImage;
void LoadPowerItemImage();

void SpawnPowerItem(double x, double y, double vx, double vy);
void MovePowerItems();
void DrawPowerItems();
void ClearPowerItems();
