/*
 * Drifts and draws pickups kept in one shared list. Clearing an item's alive flag only marks it;
 * the next pass to reach it, moving or drawing, erases it. Velocity is added once per moving pass,
 * so it is measured in pixels per pass.
 */
#include "effects/power_items.h"

#include <memory>

#include "kit/kit.h"
#include "world/play_area.h"

EntityList<PowerItem> powerItemList;

int32_t powerItemImage = -1;

void LoadPowerItemImage() { powerItemImage = LoadGraph("img\\shot_power.png", FALSE); }

void SpawnPowerItem(double x, double y, double vx, double vy) {
  auto item = std::make_unique<PowerItem>();
  item->alive = true;
  item->x = x;
  item->y = y;
  item->vx = vx;
  item->vy = vy;
  powerItemList.push_back(std::move(item));
}

void MovePowerItems() {
  for (auto it = powerItemList.begin(); it != powerItemList.end();) {
    PowerItem& item = **it;
    // A dead item is not moved again, only erased below. One that leaves the field here is erased
    // in this same pass.
    if (item.alive) {
      item.x += item.vx;
      item.y += item.vy;
      // Unlike enemy bullets, an item standing exactly on a bound is gone.
      if (item.x <= -FlightMargin || item.x >= ScreenWidth + FlightMargin ||
          item.y <= -FlightMargin || item.y >= ScreenHeight + FlightMargin) {
        item.alive = false;
      }
    }
    if (item.alive) {
      ++it;
    } else {
      it = powerItemList.erase(it);
    }
  }
}

void DrawPowerItems() {
  for (auto it = powerItemList.begin(); it != powerItemList.end();) {
    PowerItem& item = **it;
    if (!item.alive) {
      it = powerItemList.erase(it);
      continue;
    }
    // Truncation comes before the offset: x = 300.7 gives 300 - 24 = 276 as the left edge.
    DrawGraph(static_cast<int>(item.x) - 24, static_cast<int>(item.y) - 24, powerItemImage, TRUE);
    ++it;
  }
}

void ClearPowerItems() { powerItemList.clear(); }
