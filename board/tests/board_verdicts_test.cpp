// Every verdict the board gives is the run's: copies of a verified run are
// refused naming the first, and no fault of the board's own (its verifier
// killed or held up, a wrong game folder, its database restarted) rejects an
// honest run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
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
#include "board/tests/replay_edits.h"
#include "board/tests/test_database.h"
#include "testsupport/ordinary_user.h"
#include "testsupport/temp_directory.h"

namespace {

using boardtest::AwaitVerdict;
using boardtest::BoardProcess;
using boardtest::Get;
using boardtest::Post;
using boardtest::ReadFile;
using nlohmann::json;
namespace fs = std::filesystem;

const std::string Runs = FERROW_BOARD_TEST_RUNS;
const fs::path GameFolder = fs::path(FERROW_BOARD_PROGRAM).parent_path();

std::string Submit(int port, const std::string& replay, const std::string& name) {
  const auto answer = Post(port, "/api/runs?name=" + name, replay);
  EXPECT_EQ(answer.status, 202) << answer.body;
  return answer.Json().value("id", "");
}

class BoardCopiesTest : public ::testing::TestWithParam<const char*> {
 protected:
  boardtest::TestDatabase testDatabase{GetParam()};
  const std::string& database = testDatabase.url;
};

TEST_P(BoardCopiesTest, ACopiedRunAndARerecordedCopyAreRefusedWithTheFirstRunsId) {
  BoardProcess board(database);
  const std::string run = ReadFile(Runs + "/lost-finished.ferrow-replay");
  const std::string first = Submit(board.port, run, "victim");
  ASSERT_EQ(AwaitVerdict(board.port, first)["status"], "verified");
  const struct {
    const char* what;
    std::string replay;
  } copies[] = {
      {"the replay downloaded from the board",
       Get(board.port, "/api/runs/" + first + "/replay").body},
      {"the same inputs recorded with other state checks",
       boardtest::WithChecksTwiceAsFarApart(run)},
  };
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.what);
    ASSERT_NE(copy.replay, "");
    const json verdict = AwaitVerdict(board.port, Submit(board.port, copy.replay, "thief"));
    EXPECT_EQ(verdict["status"], "rejected") << verdict.dump();
    EXPECT_EQ(verdict["reason"], "the same run as " + first) << verdict.dump();
  }
  const json top = Get(board.port, "/api/top").Json();
  ASSERT_EQ(top["runs"].size(), 1u) << top.dump();
  EXPECT_EQ(top["runs"][0]["id"], first);
}

INSTANTIATE_TEST_SUITE_P(Databases, BoardCopiesTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

// PostgreSQL stopped while a run is played and started again: the verdict
// the board could not write is written within seconds of its return, not when
// the claim grows stale.
TEST(BoardDatabaseRestartTest, ARestartedDatabaseLeavesNoVerdictWaiting) {
  boardtest::PostgresCluster cluster;
  BoardProcess board(cluster.Url());
  const std::string data = (cluster.folder.path() / "data").string();
  const std::string control = cluster.bin + "/pg_ctl -w -t 30 -D " + data;
  const auto run = [](const std::string& command) {
    return testsupport::RunAsOrdinaryUser(
        [&] { return std::system((command + " >/dev/null 2>&1").c_str()) == 0 ? 0 : 1; });
  };
  const std::string id = Submit(board.port, ReadFile(Runs + "/lost-finished.ferrow-replay"), "ann");
  ASSERT_EQ(run(control + " -m fast stop"), 0);
  // Longer than the run takes to play, so its verdict meets a closed database.
  std::this_thread::sleep_for(std::chrono::seconds(8));
  ASSERT_EQ(run(control + " -o \"-c listen_addresses='' -k " + cluster.folder.path().string() +
                "\" -l " + cluster.folder.path().string() + "/log start"),
            0);
  const json verdict = AwaitVerdict(board.port, id, std::chrono::seconds(10));
  EXPECT_EQ(verdict["status"], "verified") << verdict.dump();
}

// The real verifier behind a script that the test steers with files in its
// folder: "kill-next" kills it, "stop-next" stops it (as a machine too busy
// to run it would), each once; "kill-always" on every run; "burn" holds a
// number of CPU ticks it spends first.
class BoardFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(folder.path(), fs::perms::all);
    wrapper = folder.path() / "verifier";
    std::ofstream script(wrapper);
    script << "#!/bin/sh\n"
              "dir=$(dirname \"$0\")\n"
              "game=\"$1\"\n"
              "if [ -e \"$dir/kill-always\" ]; then kill -9 $$; fi\n"
              "if [ -e \"$dir/kill-next\" ]; then rm -f \"$dir/kill-next\"; kill -9 $$; fi\n"
              "if [ -e \"$dir/stop-next\" ]; then rm -f \"$dir/stop-next\"; kill -STOP $$; fi\n"
              "if [ -e \"$dir/burn\" ]; then\n"
              "  read -r ticks < \"$dir/burn\"\n"
              "  while :; do read -r stat < /proc/$$/stat; set -- $stat;"
              " [ $((${14} + ${15})) -ge \"$ticks\" ] && break; done\n"
              "fi\n"
              "exec \""
           << (GameFolder / "ferrow-board-verify").string() << "\" \"$game\"\n";
    script.close();
    fs::permissions(wrapper, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  }
  void Mark(const std::string& file, const std::string& text = "") {
    std::ofstream(folder.path() / file) << text << "\n";
    fs::permissions(folder.path() / file, fs::perms::all);
  }
  std::unique_ptr<BoardProcess> Start(std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--verifier", wrapper.string()});
    return std::make_unique<BoardProcess>("sqlite:" + (folder.path() / "board.sqlite").string(),
                                          options);
  }
  testsupport::TempDirectory folder;
  fs::path wrapper;
  const std::string run = ReadFile(Runs + "/lost-finished.ferrow-replay");
};

TEST_F(BoardFaultTest, AKilledOrStoppedVerifierPutsTheRunBackInsteadOfRejectingIt) {
  // The board's temporary folder, where each verifier gets one of its own.
  const fs::path temporary = folder.path() / "tmp";
  fs::create_directory(temporary);
  setenv("TMPDIR", temporary.c_str(), 1);
  const auto board = Start({"--wall-seconds", "15"});
  unsetenv("TMPDIR");
  // Two different runs, so that the second is no copy of the first.
  const struct {
    const char* fault;
    const char* run;
  } cases[] = {{"kill-next", "lost-finished"}, {"stop-next", "long-finished"}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.fault);
    Mark(each.fault);
    const std::string replay = ReadFile(Runs + "/" + each.run + ".ferrow-replay");
    const json verdict =
        AwaitVerdict(board->port, Submit(board->port, replay, "ann"), std::chrono::seconds(60));
    EXPECT_EQ(verdict["status"], "verified") << verdict.dump();
    EXPECT_FALSE(fs::exists(folder.path() / each.fault)) << "the fault never happened";
  }
  // Nothing of the killed and the stopped verifier is left behind.
  for (const auto& entry : fs::recursive_directory_iterator(temporary)) {
    EXPECT_EQ(entry.path().filename().string().rfind("ferrow-verify-", 0), std::string::npos)
        << entry.path();
  }
}

TEST_F(BoardFaultTest, ARunTheVerifierNeverFinishesIsUnverifiedUntilAnOperatorRetriesIt) {
  const auto board = Start();
  Mark("kill-always");
  const std::string id = Submit(board->port, run, "ann");
  const json verdict = AwaitVerdict(board->port, id, std::chrono::seconds(60));
  EXPECT_EQ(verdict["status"], "unverified") << verdict.dump();
  EXPECT_NE(verdict.value("reason", "").find("could not be verified"), std::string::npos);
  fs::remove(folder.path() / "kill-always");
  const std::string retry = std::string(FERROW_BOARD_PROGRAM) +
                            " --db sqlite:" + (folder.path() / "board.sqlite").string() +
                            " --retry-unverified >/dev/null";
  ASSERT_EQ(std::system(retry.c_str()), 0);
  EXPECT_EQ(AwaitVerdict(board->port, id, std::chrono::seconds(60))["status"], "verified");
}

// The child's own CPU time is what the limit bounds: 1.5 s of it fails a
// limit of 1 s and passes one of 10.
TEST_F(BoardFaultTest, OnlyTheRunsOwnCpuTimeRejectsItForLength) {
  const struct {
    const char* limit;
    const char* status;
  } cases[] = {{"1", "rejected"}, {"10", "verified"}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.limit);
    fs::remove(folder.path() / "burn");
    fs::remove(folder.path() / "board.sqlite");
    const auto board = Start({"--cpu-seconds", each.limit, "--wall-seconds", "120"});
    Mark("burn", "150");
    const json verdict =
        AwaitVerdict(board->port, Submit(board->port, run, "ann"), std::chrono::seconds(90));
    EXPECT_EQ(verdict["status"], each.status) << verdict.dump();
    if (std::string(each.status) == "rejected") {
      EXPECT_EQ(verdict["reason"], "the run takes longer to play than the board allows");
    }
  }
}

// What the board prints on its standard error and its exit code.
struct Refusal {
  int code = -1;
  std::string said;
};

Refusal StartExpectingRefusal(const std::string& options) {
  Refusal refusal;
  const std::string command = "timeout 120 " + std::string(FERROW_BOARD_PROGRAM) +
                              " --port 0 --db sqlite::memory: " + options + " 2>&1";
  FILE* out = popen(command.c_str(), "r");
  char chunk[512];
  size_t n = 0;
  while ((n = fread(chunk, 1, sizeof chunk, out)) > 0) refusal.said.append(chunk, n);
  const int status = pclose(out);
  refusal.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return refusal;
}

TEST(BoardStartTest, ABoardThatWouldJudgeWronglyRefusesToStartAndSaysWhy) {
  testsupport::TempDirectory empty;
  fs::permissions(empty.path(), fs::perms::all);
  const struct {
    std::string options;
    const char* said;
  } cases[] = {
      {"--game-dir /nonexistent", "cannot find the game's folder"},
      {"--game-dir " + empty.path().string(), "desynchronised"},
      {"--verifier /nonexistent", "could not start"},
      {"--check-run /nonexistent.ferrow-replay", "cannot read the check run"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.options);
    const Refusal refusal = StartExpectingRefusal(each.options);
    EXPECT_EQ(refusal.code, 1) << refusal.said;
    EXPECT_NE(refusal.said.find("will not start"), std::string::npos) << refusal.said;
    EXPECT_NE(refusal.said.find(each.said), std::string::npos) << refusal.said;
  }
}

}  // namespace
