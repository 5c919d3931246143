// ferrow-board-verify GAME_DIR: plays the replay on standard input as
// ferrow --replay FILE --fast does without a display, from GAME_DIR's
// assets, and prints one line: "played <summary line>" or "failed REASON".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <new>
#include <string>

#include "kit/kit_control.h"
#include "shell/replay_file.h"
#include "shell/replay_run.h"

namespace {

int Answer(const std::string& line) {
  std::printf("%s\n", line.c_str());
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) try {
  if (argc != 2) {
    std::fputs("usage: ferrow-board-verify GAME_DIR < REPLAY\n", stderr);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (chdir(argv[1]) != 0) return Answer("failed the board cannot find the game's folder");
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  LoadedReplay replay;
  std::string reason;
  if (!ParseReplay(std::move(bytes), replay, reason)) return Answer("failed " + reason);
  if (replay.header.formatVersion != ReplayFormatVersion)
    return Answer("failed the replay is in another version of the rules");
  // Only the outcome counts: the pictures are not drawn, the drawing calls'
  // results (which the enemies' pass reads) are the same.
  kit::SetDrawPixels(false);
  RunOutcome outcome;
  if (!PlayReplayHeadless(replay, outcome, reason)) return Answer("failed " + reason);
  return Answer("played " + SummaryLine(outcome));
} catch (const std::bad_alloc&) {
  return Answer("failed the run needs more memory than the board gives it");
}
