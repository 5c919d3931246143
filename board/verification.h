// Plays a submitted run through the game's own frame in a child process, the
// board's verifier, bounded in CPU time: the game keeps its state of play in
// program-wide variables, so one process plays one run.
#pragma once

#include <string>

#include "board/store.h"

struct Verifier {
  std::string program;  // ferrow-board-verify
  std::string gameDir;  // the folder holding img/, model/, snd/ and bgm/
  int cpuSeconds = 60;  // of the child's CPU time, then it is killed
};

// The verdict on one replay; a child that fails or runs out of time rejects it.
RunVerdict VerifyRun(const Verifier& verifier, const std::string& replay);

// The verifier's answer: its verdict (replay/format/verdict.h), one line on
// its standard output.
RunVerdict ReadVerifierAnswer(const std::string& answer);
