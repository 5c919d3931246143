// The board's HTTP service and its pool of verifying workers.
#pragma once

#include <cstdint>
#include <string>

#include "board/http_server.h"
#include "board/replay_admission.h"
#include "board/verification.h"

struct BoardOptions {
  std::string host = "127.0.0.1";
  int port = 8090;
  std::string database = "sqlite:ferrow-board.sqlite";
  Verifier verifier;
  int workers = 0;  // 0: one for each processor
  AdmissionLimits limits;
  // Each address (an IPv6 one by its /64) has three token buckets, refilled
  // evenly: runs a minute, frames an hour (what verifying costs) and bytes
  // an hour. A bucket holds one period's worth.
  int submissionsPerMinute = 30;
  uint64_t framesPerHour = 2 * (8ull * 3600 * 60);
  uint64_t bytesPerHour = 2 * (32ull << 20);
  HttpLimits http;
  // A claim older than this belongs to a verifier that is gone.
  int64_t staleClaimSeconds = 600;
  // The finished run played at start to check the verifier and game folder.
  std::string checkRun;
  // This board among those sharing a database (the host's name by default).
  std::string instance;
};

// Serves until the process ends; returns an exit code when it cannot start.
int ServeBoard(const BoardOptions& options);
