// The life line and the two score lines.
#pragma once

#include <cstdint>
#include <string>

#include "player/ship.h"
#include "rules/high_score_table.h"

void DrawLifeText(const PlayerShip& ship);
void DrawScoreText(const HighScoreTable& table);

// The texts as drawn: "LIFE: 3", "HIGH SCORE: 00001234", "SCORE     : 00001234".
std::string LifeText(int32_t life);
std::string HighScoreText(int32_t runScore, int32_t best);
std::string ScoreText(int32_t runScore);
