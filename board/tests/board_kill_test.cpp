// A board killed with SIGKILL in the middle of a stream of submissions and
// started again on its database: every run it answered 202 for ends with a
// verdict, none is lost (the stream sends one run again and again: the first
// played is verified, every other copy refused as the same run).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "board/tests/board_process.h"
#include "board/tests/test_database.h"

namespace {

using boardtest::BoardProcess;

class BoardKillTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BoardKillTest, EveryAcceptedRunIsFinishedAfterARestart) {
  const boardtest::TestDatabase testDatabase(GetParam());
  const std::string& database = testDatabase.url;
  // A claim of the killed board counts as stale after a second.
  const std::vector<std::string> options = {"--per-minute", "100000", "--stale-claim-seconds", "1"};
  const std::string run =
      boardtest::ReadFile(std::string(FERROW_BOARD_TEST_RUNS) + "/lost-finished.ferrow-replay");

  auto board = std::make_unique<BoardProcess>(database, options);
  std::mutex lock;
  std::vector<std::string> accepted;
  std::atomic<bool> stop = false;
  const int port = board->port;
  std::thread stream([&] {
    for (int i = 0; i < 200 && !stop; ++i) {
      const auto answer = boardtest::Post(port, "/api/runs?name=stream", run);
      if (answer.status == 202) {
        const std::lock_guard<std::mutex> hold(lock);
        accepted.push_back(answer.Json()["id"]);
      }
    }
  });
  // Killed while runs are coming in and some are being played.
  while (true) {
    {
      const std::lock_guard<std::mutex> hold(lock);
      if (accepted.size() >= 12) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  board->Kill();
  stop = true;
  stream.join();

  board = std::make_unique<BoardProcess>(database, options);
  // One copy of the run counts; every other is refused as the same run as it.
  std::vector<nlohmann::json> verdicts;
  std::string verified;
  for (const std::string& id : accepted) {
    verdicts.push_back(boardtest::AwaitVerdict(board->port, id, std::chrono::seconds(60)));
    if (verdicts.back()["status"] == "verified") {
      EXPECT_EQ(verified, "") << "two copies verified: " << verified << " and " << id;
      verified = id;
    }
  }
  ASSERT_NE(verified, "");
  for (size_t i = 0; i < accepted.size(); ++i) {
    if (accepted[i] == verified) continue;
    EXPECT_EQ(verdicts[i]["status"], "rejected") << accepted[i] << ": " << verdicts[i].dump();
    EXPECT_EQ(verdicts[i]["reason"], "the same run as " + verified) << verdicts[i].dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, BoardKillTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
