// The submitter end to end: the game's own `ferrow --submit` and the
// ferrow-submit it starts, sending runs to a real board (on 127.0.0.1, SQLite
// in a temporary folder) and printing the board's verdict as the board gave
// it: "verified" and exit code 0 only for a run the board verified.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/tests/board_process.h"
#include "board/tests/replay_edits.h"
#include "testsupport/temp_directory.h"

namespace {

const std::string Runs = FERROW_BOARD_TEST_RUNS;

struct Finished {
  int exitCode = -1;
  std::string output;  // standard output and error together
};

// Runs the program in folder and waits for it to end.
Finished RunIn(const std::filesystem::path& folder, std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    if (chdir(folder.c_str()) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  Finished finished;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0)
    finished.output.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
    finished.exitCode = WEXITSTATUS(status);
  return finished;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Submitter, PrintsTheBoardsVerdictAndSaysVerifiedOnlyForAVerifiedRun) {
  testsupport::TempDirectory folder;
  boardtest::BoardProcess board("sqlite:" + (folder.path() / "board.sqlite").string());
  const std::string url = "http://127.0.0.1:" + std::to_string(board.port);

  const std::string finished = boardtest::ReadFile(Runs + "/lost-finished.ferrow-replay");
  const RunOutcome seen = boardtest::ReadSummary(Runs + "/lost-finished.summary");
  const auto good = folder.path() / "good.ferrow-replay";
  const auto changed = folder.path() / "changed.ferrow-replay";
  Write(good, finished);
  Write(changed, boardtest::WithOnePadReadChanged(finished));
  const auto verifiedLine = [](const RunOutcome& outcome) {
    return "verified: score=" + std::to_string(outcome.score) +
           " level=" + std::to_string(outcome.level) + " frames=" + std::to_string(outcome.frames) +
           "\n";
  };
  const std::string verified = verifiedLine(seen);
  // A second run: the board refuses a run it already holds as the same run.
  const auto other = folder.path() / "other.ferrow-replay";
  Write(other, boardtest::ReadFile(Runs + "/long-finished.ferrow-replay"));
  const std::string otherVerified =
      verifiedLine(boardtest::ReadSummary(Runs + "/long-finished.summary"));

  const struct {
    const char* what;
    std::vector<std::string> command;
    int exitCode;
    std::string line;  // the last line printed
  } cases[] = {
      {"ferrow --submit, a run the board verifies",
       {FERROW_GAME_PROGRAM, "--submit", url, "--name", "ann", good.string()},
       0,
       verified},
      {"ferrow --submit, a run the board rejects",
       {FERROW_GAME_PROGRAM, "--submit", url, "--name", "ann", changed.string()},
       1,
       "rejected: desynchronised"},
      {"ferrow-submit, a run the board verifies",
       {FERROW_SUBMIT_PROGRAM, url, "bob", other.string()},
       0,
       otherVerified},
      {"ferrow-submit, a copy of a run the board holds",
       {FERROW_SUBMIT_PROGRAM, url, "bob", good.string()},
       1,
       "rejected: the same run as"},
      {"ferrow-submit, a run the board rejects",
       {FERROW_SUBMIT_PROGRAM, url, "bob", changed.string()},
       1,
       "rejected: desynchronised"},
      {"ferrow-submit, a board that refuses the body",
       {FERROW_SUBMIT_PROGRAM, url + "/no-such-board", "bob", good.string()},
       1,
       "ferrow: the run was not taken"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    const Finished run = RunIn(folder.path(), each.command);
    EXPECT_EQ(run.exitCode, each.exitCode) << run.output;
    EXPECT_NE(run.output.find(each.line), std::string::npos) << run.output;
    if (each.exitCode != 0) {
      EXPECT_EQ(run.output.find("verified"), std::string::npos) << run.output;
    }
  }
}

}  // namespace
