#include "board/verification.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "replay/format/verdict.h"

namespace {

// Writes all of bytes, then closes fd; false when the reader went away.
bool WriteAll(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(fd);
  return written == bytes.size();
}

// Reads fd to its end or until the deadline; false on the deadline.
bool ReadUntil(int fd, std::string& text, std::chrono::steady_clock::time_point deadline) {
  char chunk[4096];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    if (text.size() < 4096) text.append(chunk, static_cast<size_t>(n));
  }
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
  verdict.frames = answered.outcome.frames;
  verdict.level = answered.outcome.level;
  verdict.score = answered.outcome.score;
  verdict.verified = answered.finished;
  if (!verdict.verified) verdict.reason = "the run ended mid-run, before its game over";
  return verdict;
}

RunVerdict VerifyRun(const Verifier& verifier, const std::string& replay) {
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0) return Rejected("the board could not start its verifier");
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return Rejected("the board could not start its verifier");
  }
  std::vector<char*> argv = {const_cast<char*>(verifier.program.c_str()),
                             const_cast<char*>(verifier.gameDir.c_str()), nullptr};
  const rlimit cpu{static_cast<rlim_t>(verifier.cpuSeconds),
                   static_cast<rlim_t>(verifier.cpuSeconds + 1)};
  const pid_t child = fork();
  if (child == 0) {
    // Only calls that are safe after a fork of a threaded process.
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    // Nothing of the board's own (its socket, its database) stays open in it.
    close_range(3, ~0U, 0);
    setrlimit(RLIMIT_CPU, &cpu);
    // Below the board's own threads, so that requests are answered at once
    // while every processor plays runs.
    setpriority(PRIO_PROCESS, 0, 10);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  if (child < 0) {
    close(input[1]);
    close(output[0]);
    return Rejected("the board could not start its verifier");
  }
  WriteAll(input[1], replay);
  // Wall time: the CPU limit stops a busy child, this one a stuck child.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(4 * verifier.cpuSeconds + 10);
  std::string answer;
  const bool ended = ReadUntil(output[0], answer, deadline);
  close(output[0]);
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended ||
      (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)))
    return Rejected("the run takes longer to play than the board allows");
  if (WIFSIGNALED(status)) return Rejected("the verifier failed on this run");
  return ReadVerifierAnswer(answer);
}
