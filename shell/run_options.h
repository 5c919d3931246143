// The command line: no arguments plays; --record FILE plays and records the
// run; --replay FILE [--fast] plays a recorded run back; --help and --version
// print and end. --pixel-perfect, with any of the others, enlarges the
// picture by whole factors only.
#pragma once

#include <optional>
#include <string>

enum class RunMode { Play, Record, Replay, Help, Version };

struct RunOptions {
  RunMode mode = RunMode::Play;
  std::string file;
  bool fast = false;          // replays only: no frame pacing
  bool pixelPerfect = false;  // whole-number enlargement only, black borders
};

// Empty when the arguments are not understood.
std::optional<RunOptions> ParseRunOptions(int argc, const char* const argv[]);

inline constexpr const char* RunUsage =
    "usage: ferrow [--pixel-perfect] [--record FILE | --replay FILE [--fast]] [--help] "
    "[--version]";
