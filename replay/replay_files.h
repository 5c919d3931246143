// A replay's files on the player's disk: loading one, writing one, the
// settings files a recording captures, and the private game directory a
// playback runs in so that the player's own settings stay untouched.
#pragma once

#include <filesystem>
#include <string>

#include "replay/format/replay_file.h"

// False with a message for the player when the file cannot be read or is not
// a whole, undamaged replay.
bool LoadReplay(const std::string& path, LoadedReplay& replay, std::string& error);

// Through a new file renamed over the old one.
bool WriteReplayFile(const std::string& path, const std::string& bytes, std::string& error);

// key.ini, config.ini and score.ini of the working directory, as they are
// now; what the game cannot read counts as missing, as the game reads it.
// False with a message when one is larger than a replay can hold.
bool CaptureSettings(ReplayHeader& header, std::string& error);

// A working directory of its own for a run that must not touch the player's
// settings: the recorded settings files, and links to the asset folders of
// the game directory it was entered from.
struct PrivateGameDirectory {
  std::filesystem::path previous;
  std::filesystem::path made;
};

bool EnterPrivateGameDirectory(const ReplayHeader& header, PrivateGameDirectory& directory,
                               std::string& error);
// Goes back to the game directory and removes the private one.
void LeavePrivateGameDirectory(const PrivateGameDirectory& directory);
