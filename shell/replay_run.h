// Whole runs recorded into a replay file and played back from one: the game's
// frame run with replay/'s input sources in place of the devices. It lives in
// the shell because it runs the game (RunGame).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "kit/kit_control.h"
#include "replay/format/replay_file.h"
#include "replay/format/run_outcome.h"

// Makes the game play as runs of that replay version were played: the
// arithmetic, and what a close at the start screen does. Whatever plays a
// replay back calls it first, and with ReplayFormatVersion after.
void PlayAsRecordedIn(uint32_t formatVersion);

// Seeds the chance from the header and plays one run reading through devices.
// Returns the complete replay file; outcome.exitCode is -1 when the kit could
// not start. keepFinishedRun, when given, receives at each game over a replay
// of everything up to it, which plays back to that run's end and final score.
std::string RecordRun(kit::InputSource& devices, const ReplayHeader& header, RunOutcome& outcome,
                      const std::function<void(const std::string&)>& keepFinishedRun = {});

// Pictures of chosen frames of a replay, saved as folder/frame-NNNNNN.png
// (the frame's number as PresentedFrameCount counts it).
struct FrameSnapshots {
  std::string folder;
  std::set<int64_t> frames;
};

// The commands ferrow --record, the plain game, and ferrow --replay run; each
// returns the process exit code.
int RecordGameToFile(const std::string& path);
// Plays as the plain game does, recording all the while: keep receives each
// finished run's replay at its game over.
int PlayKeepingFinishedRuns(const std::function<void(const std::string&)>& keep);
int ReplayGameFromFile(const std::string& path, bool fast, const FrameSnapshots& snapshots = {});
// Plays a checked replay as ferrow --replay FILE --fast plays it without a
// display: headless, silent, unpaced, in a private game directory entered from
// a game directory. False with the reason when it does not play through.
bool PlayReplayHeadless(const LoadedReplay& replay, RunOutcome& outcome, std::string& failure);
