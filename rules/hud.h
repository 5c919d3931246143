// The life line and the two score lines.
#pragma once

#include "player/ship.h"
#include "rules/high_score_table.h"

void DrawLifeText(const PlayerShip& ship);
void DrawScoreText(const HighScoreTable& table);
