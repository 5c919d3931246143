// ferrow-board-verify GAME_DIR: plays the replay on standard input as
// ferrow --replay FILE --fast does without a display, from GAME_DIR's
// assets, and prints its verdict (replay/format/verdict.h) as one line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <new>
#include <string>

#include "kit/kit_control.h"
#include "player/ship.h"
#include "replay/format/replay_file.h"
#include "replay/format/verdict.h"
#include "shell/replay_run.h"

namespace {

int Answer(const Verdict& verdict) {
  std::printf("%s\n", WriteVerdict(verdict).c_str());
  return 0;
}

int Failed(const std::string& reason, int32_t seed = 0) {
  Verdict verdict;
  verdict.reason = reason;
  verdict.seed = seed;
  return Answer(verdict);
}

}  // namespace

int main(int argc, char* argv[]) try {
  if (argc != 2) {
    std::fputs("usage: ferrow-board-verify GAME_DIR < REPLAY\n", stderr);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (chdir(argv[1]) != 0) return Failed("the board cannot find the game's folder");
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  LoadedReplay replay;
  std::string reason;
  if (!ParseReplay(std::move(bytes), replay, reason)) return Failed(reason);
  if (!CheckBoardPlaysVersion(replay.header, reason)) return Failed(reason, replay.header.seed);
  // Only the outcome counts: the pictures are not drawn, the drawing calls'
  // results (which the enemies' pass reads) are the same.
  kit::SetDrawPixels(false);
  Verdict verdict;
  verdict.seed = replay.header.seed;
  verdict.played = PlayReplayHeadless(replay, verdict.outcome, verdict.reason);
  verdict.finished = verdict.played && verdict.outcome.lives == LifeRunFinished;
  return Answer(verdict);
} catch (const std::bad_alloc&) {
  // No limit is set on the verifier's memory: the machine had none left.
  return Failed("the verifier ran out of memory playing the run");
}
