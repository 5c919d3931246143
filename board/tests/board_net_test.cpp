// The board's HTTP layer under the requests of strangers: the right status
// for every method and parameter, bodies refused from their declared length,
// and clients that hold connections open without finishing a request while
// a normal client's /health and GET /api/top must still answer.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "board/tests/board_process.h"
#include "board/tests/postgres_cluster.h"
#include "board/tests/raw_http.h"
#include "board/tests/replay_edits.h"
#include "testsupport/ordinary_user.h"
#include "testsupport/temp_directory.h"

namespace {

using boardtest::BoardProcess;
using boardtest::Exchange;
using namespace std::chrono_literals;

const std::string Runs = FERROW_BOARD_TEST_RUNS;

std::string Request(const std::string& method, const std::string& target,
                    const std::string& body = "", const std::string& extra = "") {
  return method + " " + target + " HTTP/1.1\r\nHost: board\r\nConnection: close\r\n" + extra +
         (extra.find("Content-Length") != std::string::npos ||
                  extra.find("Transfer-Encoding") != std::string::npos
              ? ""
              : "Content-Length: " + std::to_string(body.size()) + "\r\n") +
         "\r\n" + body;
}

class BoardNetTest : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& options = {}) {
    board = std::make_unique<BoardProcess>("sqlite:" + (folder.path() / "board.sqlite").string(),
                                           options);
  }
  int Port() const { return board->port; }

  // How long the slower of /health and GET /api/top took for a client of
  // 127.0.0.1, or a minute when either did not answer 200.
  std::chrono::milliseconds NormalClientWait() {
    const auto start = std::chrono::steady_clock::now();
    for (const char* path : {"/health", "/api/top"}) {
      if (boardtest::Get(Port(), path).status != 200) return 60s;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  }

  testsupport::TempDirectory folder;
  std::unique_ptr<BoardProcess> board;
};

TEST_F(BoardNetTest, EveryMethodAndParameterGetsItsOwnStatus) {
  Start();
  const std::string finished = boardtest::ReadFile(Runs + "/lost-finished.ferrow-replay");
  const struct {
    const char* method;
    const char* target;
    std::string body;
    std::string extra;
    int status;
    const char* allow;
  } cases[] = {
      {"PUT", "/api/runs", "", "", 405, "POST, OPTIONS"},
      {"DELETE", "/api/top", "", "", 405, "GET, HEAD, OPTIONS"},
      {"PATCH", "/api/runs/0123abcd", "", "", 405, "GET, HEAD, OPTIONS"},
      {"POST", "/health", "", "", 405, "GET, HEAD"},
      {"OPTIONS", "/health", "", "", 405, "GET, HEAD"},
      {"OPTIONS", "/nothing", "", "", 404, ""},
      {"OPTIONS", "/api/top", "", "", 204, ""},
      {"OPTIONS", "/api/runs", "", "", 204, ""},
      {"GET", "/nothing", "", "", 404, ""},
      {"GET", "/api/runs/not-hex", "", "", 404, ""},
      {"HEAD", "/health", "", "", 200, ""},
      {"GET", "/metrics", "", "", 200, ""},
      {"GET", "/api/top?limit=100", "", "", 200, ""},
      {"GET", "/api/top?limit=1abc", "", "", 400, ""},
      {"GET", "/api/top?limit=1e9", "", "", 400, ""},
      {"GET", "/api/top?limit=1.9", "", "", 400, ""},
      {"GET", "/api/top?limit=-1", "", "", 400, ""},
      {"GET", "/api/top?limit=", "", "", 400, ""},
      {"GET", "/api/top?limit=101", "", "", 400, ""},
      {"GET", "/api/top?limit=99999999999999999999", "", "", 400, ""},
      {"GET", "/api/top?limit=50&limit=1", "", "", 400, ""},
      {"GET", "/api/top?limit=%zz", "", "", 400, ""},
      {"POST", "/api/runs?name=ann&name=bob", finished, "", 400, ""},
      {"POST", "/api/runs?name=ann", "", "Content-Length: -1\r\n", 400, ""},
      {"POST", "/api/runs?name=ann", "", "Transfer-Encoding: chunked\r\n", 411, ""},
      {"POST", "/api/runs?name=ann", finished, "", 202, ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(std::string(each.method) + " " + each.target + " " + each.extra);
    const auto answer = Exchange(Port(), Request(each.method, each.target, each.body, each.extra));
    EXPECT_EQ(answer.status, each.status) << answer.head << answer.body;
    EXPECT_EQ(answer.Header("Allow"), each.allow);
  }
}

// With no --max-bytes the board takes bodies up to 32 MiB; a larger one is
// refused from its Content-Length before any of it is read.
TEST_F(BoardNetTest, TheDefaultBodyLimitIs32MiB) {
  Start();
  const std::string over = "POST /api/runs?name=ann HTTP/1.1\r\nHost: b\r\nContent-Length: " +
                           std::to_string((32u << 20) + 1) + "\r\n\r\n";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Exchange(Port(), over, "127.0.0.1", 5s).status, 413);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  const auto under =
      Exchange(Port(), Request("POST", "/api/runs?name=ann", std::string(32u << 20, 'F')));
  EXPECT_EQ(under.status, 400) << under.body;
}

// Connections of many addresses (127.0.0.2 and up) that each misbehave one
// way, held by the hundred while a normal client asks.
TEST_F(BoardNetTest, SlowAndIdleClientsDoNotStopANormalOne) {
  Start();
  const struct {
    const char* what;
    int connections;
    std::string opening;
    const char* trickle;  // sent on every connection twice a second
    bool halfClosed;
  } cases[] = {
      {"idle, sending nothing", 300, "", nullptr, false},
      {"a header a byte at a time", 150, "GET /api/top HTTP/1.1\r\n", "X", false},
      {"a body a byte at a time", 150,
       "POST /api/runs?name=a HTTP/1.1\r\nHost: b\r\nContent-Length: 100000\r\n\r\n", "F", false},
      {"a Content-Length lie", 150,
       "POST /api/runs?name=a HTTP/1.1\r\nHost: b\r\nContent-Length: 1000\r\n\r\nshort", nullptr,
       false},
      {"half a header, then half-closed", 150, "GET /api/top HTTP/1.1\r\nHo", nullptr, true},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    std::vector<int> held;
    for (int i = 0; i < each.connections; ++i) {
      const int fd = boardtest::ConnectFrom("127.0.0." + std::to_string(2 + i % 100), Port());
      ASSERT_GE(fd, 0);
      if (!each.opening.empty()) send(fd, each.opening.data(), each.opening.size(), MSG_NOSIGNAL);
      if (each.halfClosed) shutdown(fd, SHUT_WR);
      held.push_back(fd);
    }
    std::atomic<bool> stop = false;
    std::thread trickle([&] {
      while (each.trickle && !stop) {
        for (const int fd : held) send(fd, each.trickle, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        std::this_thread::sleep_for(500ms);
      }
    });
    for (int probe = 0; probe < 3; ++probe) EXPECT_LT(NormalClientWait(), 2000ms);
    // Nothing here ever completes a request: the header or body deadline
    // (10 s and a grace of 10 s) ends each of them.
    EXPECT_TRUE(boardtest::ClosedWithin(held.front(), 25s));
    stop = true;
    trickle.join();
    for (const int fd : held) close(fd);
  }
}

TEST_F(BoardNetTest, OneAddressCannotHoldMoreThanItsShareOfConnections) {
  Start({"--connections-per-address", "20"});
  std::vector<int> held;
  for (int i = 0; i < 25; ++i) held.push_back(boardtest::ConnectFrom("127.0.0.9", Port()));
  // Those over the share are closed at once; the others wait for their
  // header deadline.
  for (int i = 20; i < 25; ++i) EXPECT_TRUE(boardtest::ClosedWithin(held[i], 3s)) << i;
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(boardtest::ClosedWithin(held[i], 0s)) << i;
  EXPECT_LT(NormalClientWait(), 2000ms);
  for (const int fd : held) close(fd);
}

// Each body is kept whole until its run is stored, so the bytes declared by
// bodies being read at once are bounded (512 MiB): sixteen of 32 MiB are
// read, the next is told to come again.
TEST_F(BoardNetTest, BodiesBeingReadAtOnceAreBoundedInBytes) {
  Start();
  const std::string opening =
      "POST /api/runs?name=a HTTP/1.1\r\nHost: b\r\nContent-Length: " + std::to_string(32u << 20) +
      "\r\n\r\nFFFF";
  std::vector<int> held;
  for (int i = 0; i < 16; ++i) {
    held.push_back(boardtest::ConnectFrom("127.0.0." + std::to_string(30 + i), Port()));
    send(held.back(), opening.data(), opening.size(), MSG_NOSIGNAL);
  }
  // The board reads the sixteen as they come; one more is refused at once.
  for (const int fd : held) EXPECT_FALSE(boardtest::ClosedWithin(fd, 0s));
  const auto refused = Exchange(Port(), opening, "127.0.0.50", 5s);
  EXPECT_EQ(refused.status, 503) << refused.head;
  EXPECT_EQ(refused.Header("Retry-After"), "5");
  EXPECT_LT(NormalClientWait(), 2000ms);
  for (const int fd : held) close(fd);
  // Their bytes are given back when they end.
  const std::string small = boardtest::ReadFile(Runs + "/lost-finished.ferrow-replay");
  EXPECT_EQ(Exchange(Port(), Request("POST", "/api/runs?name=ann", small), "127.0.0.51").status,
            202);
}

TEST_F(BoardNetTest, AFloodOfHeadersIsRefusedWhileANormalClientIsAnswered) {
  Start();
  std::string flood = "GET /health HTTP/1.1\r\nHost: b\r\n";
  for (int i = 0; i < 100000; ++i) flood += "X-Filler-" + std::to_string(i) + ": 1\r\n";
  flood += "\r\n";
  std::vector<int> statuses(8);
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i)
    senders.emplace_back([&, i] {
      statuses[i] = Exchange(Port(), flood, "127.0.0." + std::to_string(20 + i), 10s).status;
    });
  EXPECT_LT(NormalClientWait(), 2000ms);
  for (auto& sender : senders) sender.join();
  // Either the answer came (431) or the board closed on the sender while it
  // was still sending: never a 200.
  for (const int status : statuses) EXPECT_TRUE(status == 431 || status == 0) << status;
}

// A flood of long runs from one address is held to its hour's frames, and
// another address's short run is played while the flood waits.
TEST_F(BoardNetTest, OneAddressFloodingLongRunsDoesNotHoldBackAnother) {
  const std::string longRun = boardtest::ReplayOfIdlePolls(60000);
  Start({"--frames-per-hour", "130000"});
  int accepted = 0;
  int refused = 0;
  std::string retryAfter;
  for (int i = 0; i < 10; ++i) {
    const auto answer =
        Exchange(Port(), Request("POST", "/api/runs?name=flood", longRun), "127.0.0.5");
    if (answer.status == 202) ++accepted;
    if (answer.status == 429) {
      ++refused;
      retryAfter = answer.Header("Retry-After");
    }
  }
  EXPECT_EQ(accepted, 2);
  EXPECT_EQ(refused, 8);
  EXPECT_FALSE(retryAfter.empty());
  const std::string shortRun = boardtest::ReadFile(Runs + "/lost-finished.ferrow-replay");
  const auto answer =
      Exchange(Port(), Request("POST", "/api/runs?name=ann", shortRun), "127.0.0.6");
  ASSERT_EQ(answer.status, 202) << answer.body;
  const auto id = nlohmann::json::parse(answer.body)["id"].get<std::string>();
  EXPECT_EQ(boardtest::AwaitVerdict(Port(), id, 120s)["status"], "verified");
}

// The queue is fair between addresses: with two verifiers busy on one
// address's long runs, another address's short run is the next one played,
// not the one after the whole flood.
TEST_F(BoardNetTest, AnotherAddresssShortRunIsPlayedBeforeTheRestOfAFlood) {
  const std::string longRun = boardtest::ReplayOfIdlePolls(60000);
  // A replay of idle polls is refused at its first frame; the verifier here
  // plays it as long as a long run would take first (3 s), then as usual.
  // The verifier runs as another user when the test runs as root: the script
  // keeps its copy of the run in the verifier's own TMPDIR.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  const std::string slowVerifier = (folder.path() / "slow-verifier").string();
  std::ofstream(slowVerifier) << "#!/bin/sh\n"
                              << "copy=\"${TMPDIR:-/tmp}/run.$$\"\n"
                              << "cat >\"$copy\"\n"
                              << "[ \"$(wc -c <\"$copy\")\" -gt 10000 ] && sleep 3\n"
                              << "\"" << FERROW_BOARD_VERIFIER << "\" \"$1\" <\"$copy\"\n"
                              << "status=$?\nrm -f \"$copy\"\nexit $status\n";
  std::filesystem::permissions(
      slowVerifier, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
  Start({"--frames-per-hour", "1000000", "--verifier", slowVerifier});
  std::vector<std::string> flood;
  for (int i = 0; i < 6; ++i) {
    const auto answer =
        Exchange(Port(), Request("POST", "/api/runs?name=flood", longRun), "127.0.0.5");
    ASSERT_EQ(answer.status, 202) << answer.body;
    flood.push_back(nlohmann::json::parse(answer.body)["id"]);
  }
  const std::string shortRun = boardtest::ReadFile(Runs + "/lost-finished.ferrow-replay");
  const auto answer =
      Exchange(Port(), Request("POST", "/api/runs?name=ann", shortRun), "127.0.0.6");
  ASSERT_EQ(answer.status, 202) << answer.body;
  const auto id = nlohmann::json::parse(answer.body)["id"].get<std::string>();
  EXPECT_EQ(boardtest::AwaitVerdict(Port(), id, 120s)["status"], "verified");
  int floodDone = 0;
  for (const std::string& each : flood) {
    const auto status = boardtest::Get(Port(), "/api/runs/" + each).Json()["status"];
    if (status == "verified" || status == "rejected") ++floodDone;
  }
  // Played in the order they came, the short run would have waited for at
  // least five of the six.
  EXPECT_LE(floodDone, 2);
}

// The HTTP side's database connection is opened again after PostgreSQL is
// restarted under the running board; meanwhile it answers 503.
TEST(BoardReconnectTest, APostgresRestartIsAnswered503ThenServedAgain) {
  boardtest::PostgresCluster cluster;
  BoardProcess board(cluster.Url());
  ASSERT_EQ(boardtest::Get(board.port, "/api/top").status, 200);
  const std::string control =
      cluster.bin + "/pg_ctl -w -t 30 -D " + (cluster.folder.path() / "data").string();
  const auto run = [](const std::string& command) {
    return testsupport::RunAsOrdinaryUser(
        [&command] { return std::system((command + " >/dev/null 2>&1").c_str()) == 0 ? 0 : 1; });
  };
  ASSERT_EQ(run(control + " -m fast stop"), 0);
  EXPECT_EQ(boardtest::Get(board.port, "/api/top").status, 503);
  EXPECT_EQ(boardtest::Get(board.port, "/api/runs/0123456789abcdef").status, 503);
  const std::string finished = boardtest::ReadFile(Runs + "/lost-finished.ferrow-replay");
  EXPECT_EQ(boardtest::Post(board.port, "/api/runs?name=ann", finished).status, 503);
  const std::string options = "-c listen_addresses='' -k " + cluster.folder.path().string();
  ASSERT_EQ(
      run(control + " -o \"" + options + "\" -l " + cluster.folder.path().string() + "/log start"),
      0);
  EXPECT_EQ(boardtest::Get(board.port, "/api/top").status, 200);
  const auto answer = boardtest::Post(board.port, "/api/runs?name=ann", finished);
  ASSERT_EQ(answer.status, 202) << answer.body;
  EXPECT_EQ(boardtest::AwaitVerdict(board.port, answer.Json()["id"], 60s)["status"], "verified");
}

// Boards sharing one PostgreSQL count one budget for an address between
// them: runs sent to either board draw on the same buckets, under the same
// hash of the address, so the address gets its runs a minute once in all,
// not once for each board.
TEST(BoardSharedBudgetTest, BoardsOnOneDatabaseSpendOneBudgetForAnAddress) {
  boardtest::PostgresCluster cluster;
  const std::vector<std::string> options = {"--per-minute", "3", "--workers", "1"};
  BoardProcess first(cluster.Url(), options);
  BoardProcess second(cluster.Url(), options);
  const std::string finished = boardtest::ReadFile(Runs + "/lost-finished.ferrow-replay");
  // A bucket of three refills one run in twenty seconds: these six are sent
  // well within that.
  std::vector<int> statuses;
  for (const BoardProcess* board : {&first, &second, &first, &second, &first, &second})
    statuses.push_back(boardtest::Post(board->port, "/api/runs?name=ann", finished).status);
  EXPECT_EQ(statuses, (std::vector<int>{202, 202, 202, 429, 429, 429}));
}

}  // namespace
