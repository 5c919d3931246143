#include "board/tests/postgres_cluster.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "testsupport/ordinary_user.h"

namespace fs = std::filesystem;

namespace boardtest {

namespace {

// The newest installed server's programs.
std::string PostgresBin() {
  std::string newest;
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", failed)) {
    const std::string bin = (entry.path() / "bin").string();
    if (fs::exists(bin + "/initdb") && bin > newest) newest = bin;
  }
  if (newest.empty()) throw std::runtime_error("no PostgreSQL server in /usr/lib/postgresql");
  return newest;
}

int RunQuietly(const std::string& command) {
  return testsupport::RunAsOrdinaryUser(
      [&command] { return std::system((command + " >/dev/null 2>&1").c_str()) == 0 ? 0 : 1; });
}

// Reads one line from the test; anything but "stopped" (the pipe closed by a
// test that died) stops the server as its owner and removes the folder.
constexpr const char* WatchdogScript =
    "read -r word\n"
    "[ \"$word\" = stopped ] && exit 0\n"
    "if [ \"$(id -u)\" = 0 ]; then drop='setpriv --reuid=65534 --regid=65534 --clear-groups'; "
    "else drop=; fi\n"
    "$drop \"$1/pg_ctl\" -w -m immediate -D \"$2\" stop\n"
    "rm -rf \"$3\"\n";

// The watchdog: a shell in a session of its own (so that what ends the test's
// process group leaves it be), reading the pipe on its standard input.
pid_t StartWatchdog(const std::string& bin, const fs::path& folder, int& toWatchdog) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  std::vector<std::string> arguments = {"/bin/sh",
                                        "-c",
                                        WatchdogScript,
                                        "ferrow-postgres-watchdog",
                                        bin,
                                        (folder / "data").string(),
                                        folder.string()};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    setsid();
    dup2(ends[0], STDIN_FILENO);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    close_range(3, ~0U, 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(ends[0]);
  if (quiet >= 0) close(quiet);
  if (child < 0) {
    close(ends[1]);
    throw std::runtime_error("cannot start the cluster's watchdog");
  }
  toWatchdog = ends[1];
  return child;
}

}  // namespace

PostgresCluster::PostgresCluster() : bin(PostgresBin()) {
  watchdog = StartWatchdog(bin, folder.path(), toWatchdog);
  const std::string data = (folder.path() / "data").string();
  const std::string socket = folder.path().string();
  testsupport::GiveFolderToOrdinaryUser(folder.path());
  if (RunQuietly(bin + "/initdb -A trust -U board -D " + data) != 0)
    throw std::runtime_error("initdb failed in " + data);
  // No TCP at all: the socket in the folder is the only way in.
  const std::string options = "-c listen_addresses='' -k " + socket + " -c fsync=on";
  if (RunQuietly(bin + "/pg_ctl -w -t 30 -D " + data + " -o \"" + options + "\" -l " + socket +
                 "/log start") != 0)
    throw std::runtime_error("the PostgreSQL server did not start");
  started = true;
}

PostgresCluster::~PostgresCluster() {
  bool stopped = true;
  if (started)
    stopped = RunQuietly(bin + "/pg_ctl -w -m immediate -D " + (folder.path() / "data").string() +
                         " stop") == 0;
  // Told nothing (the server may still run), the watchdog stops it itself.
  if (stopped) {
    const char word[] = "stopped\n";
    (void)!write(toWatchdog, word, sizeof word - 1);
  }
  close(toWatchdog);
  while (waitpid(watchdog, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::string PostgresCluster::Url() const {
  return "postgresql://board@/postgres?host=" + folder.path().string();
}

}  // namespace boardtest
