// What a shot does to an enemy, and the run's score.
#pragma once

#include <cstdint>

#include "enemies/enemy.h"

// The points of the current run.
extern int32_t score;

void DamageEnemy(Enemy& enemy);
