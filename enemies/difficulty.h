// The difficulty curve of enemy fire, and the creation of enemy bullets.
#pragma once

double Difficulty();
double EnemyBulletSpeed();
int EnemyFirePeriod();
void SpawnEnemyBullet(double x, double y, double heading, double speed);
