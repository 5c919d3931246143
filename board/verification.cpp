#include "board/verification.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "replay/format/verdict.h"

namespace {

// Writes bytes to input (then closes it) while reading output to its end,
// until the deadline: a child that stops reading never holds the board up.
// False on the deadline.
bool Exchange(int input, const std::string& bytes, int output, std::string& text,
              std::chrono::steady_clock::time_point deadline) {
  fcntl(input, F_SETFL, fcntl(input, F_GETFL) | O_NONBLOCK);
  size_t written = 0;
  bool inputOpen = true;
  char chunk[4096];
  while (true) {
    if (inputOpen && written == bytes.size()) {
      close(input);
      inputOpen = false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait[2] = {{output, POLLIN, 0}, {inputOpen ? input : -1, POLLOUT, 0}};
    const int ready = poll(wait, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (inputOpen && (wait[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(input, bytes.data() + written, bytes.size() - written);
      if (n > 0) {
        written += static_cast<size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        written = bytes.size();  // the reader went away; its answer says why
      }
    }
    if ((wait[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = read(output, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (inputOpen) close(input);
        return true;
      }
      if (text.size() < 4096) text.append(chunk, static_cast<size_t>(n));
    }
  }
  if (inputOpen) close(input);
  return false;
}

std::string HexChecksum(uint64_t checksum) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, checksum);
  return hex;
}

RunVerdict Rejected(const std::string& reason) {
  RunVerdict verdict;
  verdict.reason = reason;
  return verdict;
}

}  // namespace

RunVerdict ReadVerifierAnswer(const std::string& answer) {
  Verdict answered;
  if (!ReadVerdict(answer, answered)) return Rejected("the verifier gave no answer");
  if (!answered.played) {
    if (answered.reason.find("desynchronised") != std::string::npos)
      return Rejected("desynchronised: " + answered.reason);
    return Rejected(answered.reason);
  }
  RunVerdict verdict;
  verdict.played = true;
  verdict.seed = answered.seed;
  verdict.checksum = HexChecksum(answered.outcome.checksum);
  verdict.frames = answered.outcome.frames;
  verdict.level = answered.outcome.level;
  verdict.score = answered.outcome.score;
  verdict.verified = answered.finished;
  if (!verdict.verified) verdict.reason = "the run ended mid-run, before its game over";
  return verdict;
}

namespace {

// A folder of the child's own for its temporary files, removed after it.
struct PrivateFolder {
  std::string path;
  explicit PrivateFolder(const Verifier& verifier) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/ferrow-verify-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    path = pattern;
    if (verifier.changeUser && chown(path.c_str(), verifier.uid, verifier.gid) != 0) Remove();
  }
  ~PrivateFolder() { Remove(); }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  void Remove() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    path.clear();
  }
};

Verification Fault(const std::string& fault, double cpuSeconds = 0) {
  Verification ended;
  ended.fault = fault;
  ended.cpuSeconds = cpuSeconds;
  return ended;
}

Verification Judged(const RunVerdict& verdict, double cpuSeconds) {
  Verification ended;
  ended.judged = true;
  ended.verdict = verdict;
  ended.cpuSeconds = cpuSeconds;
  return ended;
}

double Seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// The child's side of the fork: only calls that are safe after a fork of a
// threaded process, then the verifier.
[[noreturn]] void BecomeVerifier(const Verifier& verifier, int input, int output, pid_t board,
                                 char* const argv[], char* const environment[]) {
  // Dies with the board's thread that started it, and never outlives it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != board) _exit(126);
  // Its own process group, so that whatever it starts dies with it.
  setpgid(0, 0);
  dup2(input, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDERR_FILENO);
  // Nothing of the board's own (its socket, its database) stays open in it.
  close_range(3, ~0U, 0);
  const rlimit cpu{static_cast<rlim_t>(verifier.cpuSeconds),
                   static_cast<rlim_t>(verifier.cpuSeconds + 1)};
  setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // (A sanitizer's shadow memory needs terabytes of address space.)
  if (verifier.memoryBytes > 0) {
    const rlimit memory{static_cast<rlim_t>(verifier.memoryBytes),
                        static_cast<rlim_t>(verifier.memoryBytes)};
    setrlimit(RLIMIT_AS, &memory);
  }
#endif
  // Below the board's own threads, so that requests are answered at once
  // while every processor plays runs.
  setpriority(PRIO_PROCESS, 0, 10);
  if (verifier.changeUser) {
    if (setgroups(0, nullptr) != 0 || setgid(verifier.gid) != 0 || setuid(verifier.uid) != 0)
      _exit(126);
  }
  execve(argv[0], argv, environment);
  _exit(127);
}

}  // namespace

Verification VerifyRun(const Verifier& verifier, const std::string& replay) {
  PrivateFolder folder(verifier);
  if (folder.path.empty()) return Fault("the board could not make a folder for its verifier");
  // Everything the child needs is made before the fork.
  std::string program = verifier.program;
  std::string gameDir = verifier.gameDir;
  std::vector<char*> argv = {program.data(), gameDir.data(), nullptr};
  std::string temporary = "TMPDIR=" + folder.path;
  std::string path = "PATH=/usr/bin:/bin";
  std::string home = "HOME=" + folder.path;
  std::vector<char*> environment = {temporary.data(), path.data(), home.data(), nullptr};
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0) return Fault("the board could not start its verifier");
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return Fault("the board could not start its verifier");
  }
  const pid_t board = getpid();
  const pid_t child = fork();
  if (child == 0)
    BecomeVerifier(verifier, input[0], output[1], board, argv.data(), environment.data());
  close(input[0]);
  close(output[1]);
  if (child < 0) {
    close(input[1]);
    close(output[0]);
    return Fault("the board could not start its verifier");
  }
  // Also from here, in case the child has not made its group yet.
  setpgid(child, child);
  const int wallSeconds =
      verifier.wallSeconds > 0 ? verifier.wallSeconds : 4 * verifier.cpuSeconds + 10;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
  std::string answer;
  const bool ended = Exchange(input[1], replay, output[0], answer, deadline);
  close(output[0]);
  if (!ended) kill(-child, SIGKILL);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  // Anything it started and left behind.
  kill(-child, SIGKILL);
  const double cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  // Only the run's own CPU time says it is too long: SIGXCPU at the soft
  // limit, SIGKILL at the hard one, each after that much of its own time.
  const bool outOfTime =
      WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU ||
                              (WTERMSIG(status) == SIGKILL && cpuSeconds >= verifier.cpuSeconds));
  if (outOfTime)
    return Judged(Rejected("the run takes longer to play than the board allows"), cpuSeconds);
  if (!ended) return Fault("the board's wall-clock time for it ran out first", cpuSeconds);
  if (WIFSIGNALED(status))
    return Fault("the verifier was killed by signal " + std::to_string(WTERMSIG(status)),
                 cpuSeconds);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return Fault("the verifier could not start (exit " + std::to_string(WEXITSTATUS(status)) + ")",
                 cpuSeconds);
  // The board's own faults (a game folder it cannot find) are never the run's.
  Verdict answered;
  if (ReadVerdict(answer, answered) && !answered.played &&
      answered.reason.rfind("the board", 0) == 0)
    return Fault(answered.reason, cpuSeconds);
  RunVerdict verdict = ReadVerifierAnswer(answer);
  if (!verdict.played && verdict.reason == "the verifier gave no answer")
    return Fault("the verifier gave no answer", cpuSeconds);
  return Judged(verdict, cpuSeconds);
}

bool CheckVerifier(const Verifier& verifier, const std::string& checkRun, std::string& reason) {
  std::string replay;
  std::string expected;
  {
    std::ifstream in(checkRun, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    replay = bytes.str();
    const std::string summary =
        checkRun.substr(0, checkRun.size() - std::string(".ferrow-replay").size()) + ".summary";
    std::ifstream line(summary);
    std::getline(line, expected);
    if (!in || replay.empty() || expected.empty()) {
      reason = "cannot read the check run " + checkRun + " and its .summary";
      return false;
    }
  }
  RunOutcome wanted;
  if (!ReadSummaryLine(expected, wanted)) {
    reason = "the check run's summary is not a summary line: " + expected;
    return false;
  }
  const Verification played = VerifyRun(verifier, replay);
  const std::string setup =
      "the verifier " + verifier.program + " with the game folder " + verifier.gameDir + " ";
  if (!played.judged) {
    reason = setup + "did not play the check run " + checkRun + ": " + played.fault;
    return false;
  }
  const RunVerdict& got = played.verdict;
  if (!got.verified || got.frames != wanted.frames || got.level != wanted.level ||
      got.score != wanted.score || got.checksum != HexChecksum(wanted.checksum)) {
    reason = setup + "played the check run " + checkRun + " as " +
             (got.played
                  ? "frames=" + std::to_string(got.frames) + " level=" + std::to_string(got.level) +
                        " score=" + std::to_string(got.score) + " checksum=" + got.checksum
                  : "\"" + got.reason + "\"") +
             ", not as " + expected;
    return false;
  }
  return true;
}
