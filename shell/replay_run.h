// Whole runs recorded into a replay file and played back from one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "kit/kit_control.h"
#include "shell/replay_file.h"

// How a run ended, as the summary line shows it.
struct RunOutcome {
  int exitCode = -1;
  int64_t frames = 0;
  int32_t level = 0;
  int32_t score = 0;
  int32_t lives = 0;
  uint64_t checksum = 0;
};

// "frames=... level=... score=... lives=... checksum=..."
std::string SummaryLine(const RunOutcome& outcome);

// Makes the game play as runs of that replay version were played: the
// arithmetic, and what a close at the start screen does. Whatever plays a
// replay back calls it first, and with ReplayFormatVersion after.
void PlayAsRecordedIn(uint32_t formatVersion);

// key.ini, config.ini and score.ini of the working directory, as they are
// now; what the game cannot read counts as missing, as the game reads it.
// False with a message when one is larger than a replay can hold.
bool CaptureSettings(ReplayHeader& header, std::string& error);

// Seeds the chance from the header and plays one run reading through devices.
// Returns the complete replay file; outcome.exitCode is -1 when the kit could
// not start. keepFinishedRun, when given, receives at each game over a replay
// of everything up to it, which plays back to that run's end and final score.
std::string RecordRun(kit::InputSource& devices, const ReplayHeader& header, RunOutcome& outcome,
                      const std::function<void(const std::string&)>& keepFinishedRun = {});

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

// Through a new file renamed over the old one.
bool WriteReplayFile(const std::string& path, const std::string& bytes, std::string& error);

// Pictures of chosen frames of a replay, saved as folder/frame-NNNNNN.png
// (the frame's number as PresentedFrameCount counts it).
struct FrameSnapshots {
  std::string folder;
  std::set<int64_t> frames;
};

// The two commands; each returns the process exit code.
int RecordGameToFile(const std::string& path);
// Plays as the plain game does, recording all the while: keep receives each
// finished run's replay at its game over.
int PlayKeepingFinishedRuns(const std::function<void(const std::string&)>& keep);
int ReplayGameFromFile(const std::string& path, bool fast, const FrameSnapshots& snapshots = {});
// Plays a checked replay as ferrow --replay FILE --fast plays it without a
// display: headless, silent, unpaced, in a private game directory entered from
// a game directory. False with the reason when it does not play through.
bool PlayReplayHeadless(const LoadedReplay& replay, RunOutcome& outcome, std::string& failure);
