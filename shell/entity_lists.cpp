// The four entity lists, alive from before the program entry until the process ends.
#include "effects/explosions.h"
#include "effects/power_items.h"
#include "enemies/enemy.h"
#include "player/shots.h"

EntityList<Enemy> enemyList;
EntityList<Shot> shotList;
EntityList<Explosion> explosionList;
EntityList<PowerItem> powerItemList;
