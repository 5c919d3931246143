// The board's verifying workers: each claims a queued run, plays it through
// the verifier and writes the verdict, on a database connection of its own.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "board/verification.h"

struct WorkOptions {
  std::string database;
  Verifier verifier;
  // The finished run played at start (see CheckVerifier).
  std::string checkRun;
  // This board among those sharing a database; its claims carry it.
  std::string instance;
  // A claim older than this belongs to a board that is gone.
  int64_t staleClaimSeconds = 600;
  // Playbacks of one run that may end by the board's fault before it is
  // marked unverified.
  int maxAttempts = 3;
};

// What the workers have played, for the board's /metrics: verdicts as
// written (a verified copy of a run already on the board is written rejected),
// by the kind of their reason, playbacks given back for the board's own fault,
// and the verifiers' CPU time.
struct PlaybackCounts {
  std::mutex lock;
  std::map<std::string, uint64_t> verdicts;  // "verified", or a kind of rejection
  uint64_t givenBack = 0;
  double cpuSeconds = 0;

  void Count(const Verification& ended, const RunVerdict* written);
  // The counters in Prometheus' text format.
  std::string Text();
};

// Wakes the workers when a run is added, and knows which runs this board's
// workers hold (claimed, being played or their verdict waiting to be
// written), so that the rest of this instance's claims can be given back.
struct WorkQueue {
  std::mutex lock;
  std::condition_variable added;
  uint64_t additions = 0;
  std::multiset<std::string> held;
  // Taken while claiming a run and holding it, and while giving claims back.
  std::mutex claiming;
  PlaybackCounts counts;

  void Added();
  // Waits for a new run or a while, whichever comes first.
  void Wait(uint64_t& seen);
  void Hold(const std::string& id);
  void Release(const std::string& id);
  std::vector<std::string> Held();
};

// Checks the verifier with the check run, gives back this board's claims
// left from before (every running run, on a database of its own) and starts
// the workers; false with the reason when the board must not start.
bool StartWorkers(const WorkOptions& options, WorkQueue& queue, int workers, std::string& reason);

// Runs until the process ends.
void Work(const WorkOptions& options, WorkQueue& queue);

// ferrow-board --retry-unverified: queues the unverified runs again, for a
// running board to play; returns the program's exit code.
int RetryUnverifiedRuns(const std::string& database);
