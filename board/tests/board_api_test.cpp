// The board's API end to end, against each of its databases: a board process
// on a free port of 127.0.0.1, real runs submitted, played and ranked.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "board/tests/board_process.h"
#include "board/tests/replay_edits.h"
#include "board/tests/test_database.h"

namespace {

using boardtest::AwaitVerdict;
using boardtest::BoardProcess;
using boardtest::Get;
using boardtest::Post;
using boardtest::ReadFile;
using boardtest::ReadSummary;
using nlohmann::json;

const std::string Runs = FERROW_BOARD_TEST_RUNS;

// The string at key, or "" when the answer is no object or the key holds no
// string (null, a number): never throws, so one bad answer in a loop of cases
// fails its own case and the later ones still run.
std::string Text(const json& answer, const char* key) {
  if (!answer.is_object()) return {};
  const auto at = answer.find(key);
  return at != answer.end() && at->is_string() ? at->get<std::string>() : std::string();
}

const std::string StoredReplays = FERROW_STORED_REPLAYS;

// A board on a database of the kind the test is given, in a folder of its own.
class BoardApiTest : public ::testing::TestWithParam<const char*> {
 protected:
  void Start(const std::vector<std::string>& options = {}) {
    board = std::make_unique<BoardProcess>(database, options);
  }
  int Port() const { return board->port; }
  std::string Submit(const std::string& replay, const std::string& name = "ann") {
    const auto answer = Post(Port(), "/api/runs?name=" + name, replay);
    EXPECT_EQ(answer.status, 202) << answer.body;
    return Text(answer.Json(), "id");
  }

  boardtest::TestDatabase testDatabase{GetParam()};
  const std::string& database = testDatabase.url;
  std::unique_ptr<BoardProcess> board;
};

// Runs as their players recorded them: the board's own playback gives the
// score, level and frames the game showed them (the .summary beside each
// file is the line ferrow --replay printed for it).
TEST_P(BoardApiTest, FinishedRunsAreVerifiedWithTheScoresTheirPlayersSaw) {
  Start();
  for (const std::string run : {"lost-finished", "long-finished"}) {
    SCOPED_TRACE(run);
    const std::string replay = ReadFile(Runs + "/" + run + ".ferrow-replay");
    const auto seen = ReadSummary(Runs + "/" + run + ".summary");
    const std::string id = Submit(replay, "%20Ann%20B%20");
    const json verdict = AwaitVerdict(Port(), id);
    EXPECT_EQ(verdict["status"], "verified") << verdict.dump();
    EXPECT_EQ(verdict["score"], seen.score);
    EXPECT_EQ(verdict["level"], seen.level);
    EXPECT_EQ(verdict["frames"], seen.frames);
    EXPECT_EQ(verdict["name"], "Ann B");
    EXPECT_EQ(Get(Port(), "/api/runs/" + id + "/replay").body, replay);
  }
  // One name, one row: its best run.
  const json top = Get(Port(), "/api/top?limit=10").Json();
  ASSERT_EQ(top["runs"].size(), 1u) << top.dump();
  EXPECT_EQ(top["runs"][0]["score"], ReadSummary(Runs + "/long-finished.summary").score);
}

// Runs that must not count, each with the reason the board gives.
TEST_P(BoardApiTest, RunsThatDoNotPlayAsClaimedAreRejected) {
  Start();
  const std::string finished = ReadFile(Runs + "/lost-finished.ferrow-replay");
  const struct {
    const char* what;
    std::string replay;
    const char* reason;
  } cases[] = {
      {"one pad read changed, file checksum made good", boardtest::WithOnePadReadChanged(finished),
       "desynchronised"},
      {"closed in the middle of the next run", ReadFile(StoredReplays + "/lost-v3.ferrow-replay"),
       "mid-run"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    const json verdict = AwaitVerdict(Port(), Submit(each.replay));
    EXPECT_EQ(Text(verdict, "status"), "rejected") << verdict.dump();
    EXPECT_NE(Text(verdict, "reason").find(each.reason), std::string::npos) << verdict.dump();
  }
  EXPECT_TRUE(Get(Port(), "/api/top").Json()["runs"].empty());
}

// What an operator watches: the verdicts as written, by the kind of reason,
// the runs still waiting, and the verifiers' CPU time.
TEST_P(BoardApiTest, MetricsCountTheVerdictsAsWritten) {
  Start();
  const std::string finished = ReadFile(Runs + "/lost-finished.ferrow-replay");
  for (const std::string& replay :
       {finished, finished, boardtest::WithOnePadReadChanged(finished)}) {
    AwaitVerdict(Port(), Submit(replay));
  }
  const std::vector<std::string> wanted = {
      "ferrow_board_verdicts_total{status=\"verified\"} 1\n",
      "ferrow_board_verdicts_total{status=\"rejected\",reason=\"same_run\"} 1\n",
      "ferrow_board_verdicts_total{status=\"rejected\",reason=\"desynchronised\"} 1\n",
      "ferrow_board_queue_depth 0\n",
      "ferrow_board_submissions_total{answer=\"accepted\"} 3\n",
  };
  // A worker counts a verdict just after the database has it.
  std::string metrics;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    const auto answer = Get(Port(), "/metrics");
    ASSERT_EQ(answer.status, 200);
    metrics = answer.body;
  } while (metrics.find(wanted[2]) == std::string::npos &&
           std::chrono::steady_clock::now() < give_up);
  for (const std::string& line : wanted)
    EXPECT_NE(metrics.find(line), std::string::npos) << line << metrics;
  const auto cpu = metrics.find("\nferrow_board_verification_cpu_seconds_total ");
  ASSERT_NE(cpu, std::string::npos) << metrics;
  EXPECT_GT(std::stod(metrics.substr(cpu + 45)), 0.0) << metrics;
}

// Bodies that are no run the board plays are refused at once, and nothing
// of them is kept.
TEST_P(BoardApiTest, HostileBodiesAreRefusedAndNothingIsStored) {
  Start({"--max-bytes", "1000000", "--max-frames", "100000"});
  std::mt19937 random(7);
  std::string noise(50000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string finished = ReadFile(Runs + "/lost-finished.ferrow-replay");
  const struct {
    const char* what;
    std::string body;
    int status;
  } cases[] = {
      {"empty", "", 400},
      {"random bytes", noise, 400},
      {"cut in half", finished.substr(0, finished.size() / 2), 400},
      {"one byte short", finished.substr(0, finished.size() - 1), 400},
      {"100 MB", std::string(100u << 20, 'F'), 413},
      {"a settings file claiming a billion bytes", boardtest::HeaderClaimingBillionBytes(), 400},
      {"more frames than the board plays", boardtest::ReplayOfIdlePolls(100001), 400},
      {"a version 2 run", ReadFile(StoredReplays + "/lost.ferrow-replay"), 400},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    const auto answer = Post(Port(), "/api/runs?name=mallory", each.body);
    EXPECT_EQ(answer.status, each.status) << answer.body;
  }
  // Nothing was queued: a good run submitted now is the first and only one.
  const std::string id = Submit(finished);
  EXPECT_EQ(AwaitVerdict(Port(), id)["status"], "verified");
  const json top = Get(Port(), "/api/top?limit=100").Json();
  ASSERT_EQ(top["runs"].size(), 1u);
  EXPECT_EQ(top["runs"][0]["id"], id);
}

// What the board refuses before it stores anything does not depend on its
// database: these run against SQLite alone.
class BoardRequestTest : public BoardApiTest {};

TEST_P(BoardRequestTest, NamesAreOneToSixteenPrintableCharacters) {
  Start();
  const std::string finished = ReadFile(Runs + "/lost-finished.ferrow-replay");
  const struct {
    const char* query;
    int status;
  } cases[] = {
      {"", 400},
      {"%20%20%20", 400},
      {"abcdefghijklmnopq", 400},  // 17
      {"abcdefghijklmnop", 202},   // 16
      {"%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%C3%A9%"
       "C3%A9",
       202},  // 16 e-acute
      {"tab%09name", 400},
      {"bad%FFbyte", 400},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.query);
    EXPECT_EQ(Post(Port(), std::string("/api/runs?name=") + each.query, finished).status,
              each.status);
  }
}

// Names that would show as something else, or as nothing, are refused; what
// is taken is kept as NFC, trimmed of every kind of space, and counted in
// the characters a reader sees.
TEST_P(BoardRequestTest, NamesThatLieAreRefusedAndHonestOnesKeptAsShown) {
  Start({"--per-minute", "1000"});
  const std::string finished = ReadFile(Runs + "/lost-finished.ferrow-replay");
  std::string sixteenFaces;
  std::string sixteenFlags;
  std::string sixteenMarked;
  for (int i = 0; i < 16; ++i) {
    sixteenFaces += "%F0%9F%98%80";              // U+1F600, two UTF-16 units
    sixteenFlags += "%F0%9F%87%AB%F0%9F%87%B7";  // a flag: two regional indicators
    sixteenMarked += "a%CC%81%CC%81%CC%A3";      // a with three combining marks
  }
  const struct {
    const char* what;
    std::string query;
    int status;
    const char* kept;  // the name the board keeps, when taken
  } cases[] = {
      {"right-to-left override", "%E2%80%AEnimda", 400, ""},
      {"right-to-left override after text", "9999%E2%80%AEstniop", 400, ""},
      {"left-to-right isolate", "%E2%81%A6ann%E2%81%A9", 400, ""},
      {"zero-width space alone", "%E2%80%8B", 400, ""},
      {"zero-width joiner inside", "an%E2%80%8Dn", 400, ""},
      {"byte order mark", "%EF%BB%BFann", 400, ""},
      {"soft hyphen", "an%C2%ADn", 400, ""},
      {"line separator inside", "an%E2%80%A8n", 400, ""},
      {"paragraph separator inside", "an%E2%80%A9n", 400, ""},
      {"private use", "%EE%80%80", 400, ""},
      {"unassigned", "%CD%B8ann", 400, ""},
      {"encoded surrogate", "%ED%A0%80", 400, ""},
      {"overlong slash", "%C0%AF", 400, ""},
      {"escape", "%1B%5B31mann", 400, ""},
      {"no-break and ideographic spaces only", "%C2%A0%E3%80%80%E2%80%83", 400, ""},
      {"seventeen faces", sixteenFaces + "%F0%9F%98%80", 400, ""},
      {"no-break and ideographic spaces trimmed", "%C2%A0ann%E3%80%80", 202, "ann"},
      {"e and a combining acute, kept as one e-acute", "e%CC%81", 202, "\u00e9"},
      {"sixteen faces", sixteenFaces, 202, nullptr},
      {"sixteen flags", sixteenFlags, 202, nullptr},
      {"sixteen letters with three marks each", sixteenMarked, 202, nullptr},
      {"right-to-left letters", "%D7%A9%D7%9C%D7%95%D7%9D", 202, "\u05e9\u05dc\u05d5\u05dd"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    const auto answer = Post(Port(), "/api/runs?name=" + each.query, finished);
    EXPECT_EQ(answer.status, each.status) << answer.body;
    if (answer.status != 202 || each.kept == nullptr) continue;
    const json run = Get(Port(), "/api/runs/" + answer.Json().value("id", "")).Json();
    EXPECT_EQ(run["name"], json::parse(std::string("\"") + each.kept + "\""));
  }
}

TEST_P(BoardRequestTest, OneAddressSendingTooMuchIsToldToWait) {
  Start({"--per-minute", "3"});
  const std::string finished = ReadFile(Runs + "/lost-finished.ferrow-replay");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Post(Port(), "/api/runs?name=ann", finished).status, 202);
  EXPECT_EQ(Post(Port(), "/api/runs?name=ann", finished).status, 429);
  EXPECT_EQ(Get(Port(), "/health").status, 200);
}

TEST_P(BoardRequestTest, UnknownRunsAreNotFoundAndEveryAnswerAllowsOtherOrigins) {
  Start();
  EXPECT_EQ(Get(Port(), "/api/runs/0123456789abcdef01234567").status, 404);
  EXPECT_EQ(Get(Port(), "/api/runs/0123456789abcdef01234567/replay").status, 404);
  EXPECT_EQ(Get(Port(), "/api/top?limit=0").status, 400);
  const std::string origin = boardtest::PreflightAllowedOrigin(Port(), "/api/runs?name=ann");
  EXPECT_EQ(origin, "*");
}

INSTANTIATE_TEST_SUITE_P(Databases, BoardApiTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Databases, BoardRequestTest, ::testing::Values("sqlite"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
