// The two score lines, drawn over every sprite and the level banner; the
// life line above them is the ship's own (player/life_line.h).
#pragma once

#include <cstdint>
#include <string>

#include "rules/high_score_table.h"

void DrawScoreText(const HighScoreTable& table);

// The texts as drawn: "HIGH SCORE: 00001234", "SCORE     : 00001234".
std::string HighScoreText(int32_t runScore, int32_t best);
std::string ScoreText(int32_t runScore);
