// The command line: no arguments plays; --record FILE plays and records the
// run; --replay FILE [--fast] [--snapshots FRAMES FOLDER] plays a recorded run
// back; --submit URL [--name NAME] [FILE] sends a run (the last finished one
// by default) to a best-scores board; --help and --version print and end. --pixel-perfect, with any
// of the others, enlarges the picture by whole factors only.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

enum class RunMode { Play, Record, Replay, Submit, Help, Version };

struct RunOptions {
  RunMode mode = RunMode::Play;
  std::string file;
  bool fast = false;          // replays only: no frame pacing
  bool pixelPerfect = false;  // whole-number enlargement only, black borders
  // Replays only: the pictures of these frames (numbers from 1, separated by
  // commas) saved as PNG files into snapshotFolder.
  std::set<int64_t> snapshotFrames;
  std::string snapshotFolder;
  // --submit only: the board's address and the name to show there.
  std::string boardUrl;
  std::string name;
};

// Empty when the arguments are not understood.
std::optional<RunOptions> ParseRunOptions(int argc, const char* const argv[]);

inline constexpr const char* RunUsage =
    "usage: ferrow [--pixel-perfect] [--record FILE | --replay FILE [--fast] "
    "[--snapshots FRAMES FOLDER] | --submit URL [--name NAME] [FILE]] [--help] [--version]";
