// ferrow --submit URL [--name NAME] [FILE]: sends a run to a best-scores
// board and waits for the board's own playback of it. The sending is done by
// ferrow-submit, a program of its own beside the game, so that the game never
// loads the network libraries unless the player asks to send a run.
#pragma once

#include <string>

// In the game: runs ferrow-submit from the game's folder with the same
// request; returns its exit code, or 1 when it cannot be started.
int StartSubmitter(const std::string& url, const std::string& name, const std::string& file);

// In ferrow-submit: prints the board's verdict; returns the exit code: 0
// verified, 1 rejected or not sent.
int SubmitRunToBoard(const std::string& url, const std::string& name, const std::string& file);
