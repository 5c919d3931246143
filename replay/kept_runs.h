// The player's finished runs, kept as replays in the data folder's runs/:
// last.ferrow-replay, the run just finished, and best-P-SCORE.ferrow-replay,
// the runs behind the ten best scores kept so (P from 1), moved down and
// dropped as better runs come. ferrow --replay plays any of them.
#pragma once

#include <cstdint>
#include <string>

#include "rules/high_score_table.h"

inline constexpr const char* KeptRunsFolder = "runs";
// A best run is kept for each best score score.ini keeps.
inline constexpr int KeptBestRuns = HighScoreEntries;

// Keeps a finished run that scored score; false when a file could not be
// written (the game plays on all the same).
bool KeepFinishedRun(const std::string& folder, const std::string& replay, int32_t score);

// runs/last.ferrow-replay under folder.
std::string LastRunPath(const std::string& folder);
