// A board started for one test: its own database in its own temporary
// folder, on a free port of 127.0.0.1, killed when the test ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "replay/format/run_outcome.h"

namespace boardtest {

struct BoardProcess {
  BoardProcess(const std::string& database, const std::vector<std::string>& extraOptions = {});
  ~BoardProcess();
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  // SIGKILL, as a crash or a power cut would end it.
  void Kill();

  pid_t pid = -1;
  int port = 0;
  // The board's TMPDIR, where its verifiers get folders of their own: a
  // board killed mid-run cannot remove them, so the test does, with this.
  std::string temporary;
};

struct Answer {
  int status = 0;  // 0 when no answer came
  std::string body;
  nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

Answer Post(int port, const std::string& path, const std::string& body);
Answer Get(int port, const std::string& path);

// Polls the run until it is verified, rejected or unverified, or the time runs out
// (then its last state).
nlohmann::json AwaitVerdict(int port, const std::string& id,
                            std::chrono::seconds limit = std::chrono::seconds(30));

// The test data: replays kept in board/tests/runs/ and shell/tests/replays/.
std::string ReadFile(const std::string& path);
// A stored .summary file's line, read as replay/ reads summary lines.
RunOutcome ReadSummary(const std::string& path);

}  // namespace boardtest

namespace boardtest {
// The Access-Control-Allow-Origin of the answer to a browser's preflight.
std::string PreflightAllowedOrigin(int port, const std::string& path);
}  // namespace boardtest
