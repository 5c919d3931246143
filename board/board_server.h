// The board's HTTP service and its pool of verifying workers.
#pragma once

#include <cstdint>
#include <string>

#include "board/replay_admission.h"
#include "board/verification.h"

struct BoardOptions {
  std::string host = "127.0.0.1";
  int port = 8090;
  std::string database = "sqlite:ferrow-board.sqlite";
  Verifier verifier;
  int workers = 0;  // 0: one for each processor
  AdmissionLimits limits;
  // Submissions one address may make in a minute; counted in memory only.
  int submissionsPerMinute = 30;
  // A claim older than this belongs to a verifier that is gone.
  int64_t staleClaimSeconds = 600;
  // The finished run played at start to check the verifier and game folder.
  std::string checkRun;
  // This board among those sharing a database (the host's name by default).
  std::string instance;
};

// Serves until the process ends; returns an exit code when it cannot start.
int ServeBoard(const BoardOptions& options);
