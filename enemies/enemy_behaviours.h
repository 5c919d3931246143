// What each kind of enemy does in one frame; the kinds' records point here.
#pragma once

#include "enemies/enemy.h"

void UpdateGunner(Enemy& enemy);
void UpdateChaser(Enemy& enemy);
void UpdateBurster(Enemy& enemy);
void UpdateCruiser(Enemy& enemy);
void UpdateBullet(Enemy& enemy);
void UpdateSpider(Enemy& enemy);
