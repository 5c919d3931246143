// Plays a submitted run through the game's own frame in a child process, the
// board's verifier, bounded in CPU time: the game keeps its state of play in
// program-wide variables, so one process plays one run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "board/store.h"

struct Verifier {
  std::string program;  // ferrow-board-verify
  std::string gameDir;  // the folder holding img/, model/, snd/ and bgm/
  int cpuSeconds = 60;  // of the child's own CPU time, then the run is too long
  // Of wall time, after which a child still playing goes back to the queue
  // (a busy machine's fault, not the run's); 0: 4 x cpuSeconds + 10.
  int wallSeconds = 0;
  // The child's address space; 0 for no limit.
  uint64_t memoryBytes = uint64_t{2} << 30;
  // When the board runs as root, the user the child runs as.
  bool changeUser = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// How one playback ended: a verdict on the run, or an end that was the
// board's own fault (the child killed, its time out on a busy machine, the
// verifier missing), which says nothing of the run.
struct Verification {
  bool judged = false;
  RunVerdict verdict;  // when judged
  std::string fault;   // when not
  double cpuSeconds = 0;
};

Verification VerifyRun(const Verifier& verifier, const std::string& replay);

// Plays the finished run kept in checkRun (its summary line beside it, in
// checkRun with ".summary" for ".ferrow-replay") and compares the verdict
// with that line; false with what differed, so that a board with a wrong
// game folder or verifier refuses to start instead of judging players.
bool CheckVerifier(const Verifier& verifier, const std::string& checkRun, std::string& reason);

// The verifier's answer: its verdict (replay/format/verdict.h), one line on
// its standard output.
RunVerdict ReadVerifierAnswer(const std::string& answer);
