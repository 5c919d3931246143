/*
 * Starts a real board as a child process for a test and talks to it over HTTP on the loopback
 * address. The constructor returns only once the board has printed its address, so the port is
 * ready for the request helpers, which open a new client for each call. Killing the board reaps it
 * and then deletes its temporary folder.
 */
#include "board/tests/board_process.h"

#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace boardtest {

BoardProcess::BoardProcess(const std::string& database,
                           const std::vector<std::string>& extraOptions) {
  std::vector<std::string> arguments = {FERROW_BOARD_PROGRAM, "--port", "0", "--db", database,
                                        "--workers",          "2"};
  arguments.insert(arguments.end(), extraOptions.begin(), extraOptions.end());
  // These pointers lead into the strings of arguments, which must stay unchanged until execve.
  // Both arrays are built before the fork, leaving the child only plain system calls.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const char* base = std::getenv("TMPDIR");
  // A relative or unset TMPDIR falls back to /tmp. mkdtemp replaces the X's in place, so pattern
  // then holds the real folder name.
  std::string pattern =
      std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/ferrow-board-tmp-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  temporary = pattern;
  // The verifier may run as another user, whose folder is made inside.
  std::filesystem::permissions(temporary, std::filesystem::perms::owner_all |
                                              std::filesystem::perms::group_exec |
                                              std::filesystem::perms::others_exec);
  std::vector<std::string> environmentText;
  for (char** each = environ; *each != nullptr; ++each) {
    // Drops the inherited entry, so the one added below is the only TMPDIR the board sees.
    if (std::string(*each).rfind("TMPDIR=", 0) != 0) environmentText.emplace_back(*each);
  }
  environmentText.push_back("TMPDIR=" + temporary);
  std::vector<char*> environment;
  for (std::string& each : environmentText) environment.push_back(each.data());
  environment.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  const pid_t test = getpid();
  pid = fork();
  if (pid == 0) {
    // Killed with the test (the thread that started it), however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test died before prctl took effect, no signal would come; a changed parent reveals
    // that.
    if (getppid() != test) _exit(127);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execve(argv[0], argv.data(), environment.data());
    _exit(127);
  }
  // With the test's copy of the write end closed, a board that exits early ends the read at once
  // instead of using up the poll timeout.
  close(out[1]);
  // "ferrow-board: serving on http://127.0.0.1:PORT/ ..."
  std::string line;
  char c = 0;
  pollfd wait{out[0], POLLIN, 0};
  // The 20 seconds apply to each wait for a byte, not to the whole line.
  while (line.find('\n') == std::string::npos && poll(&wait, 1, 20000) > 0 &&
         read(out[0], &c, 1) == 1)
    line += c;
  close(out[0]);
  const size_t at = line.find("127.0.0.1:");
  if (at == std::string::npos) {
    // A throwing constructor runs no destructor, so the child and folder are cleared here.
    Kill();
    throw std::runtime_error("the board did not start: " + line);
  }
  port = std::stoi(line.substr(at + 10));
}

BoardProcess::~BoardProcess() { Kill(); }

void BoardProcess::Kill() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Makes a second call, such as the destructor's after a test's own Kill, skip a pid that may
    // since belong to another process.
    pid = -1;
  }
  if (!temporary.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(temporary, ignored);
    temporary.clear();
  }
}

namespace {

httplib::Client Client(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(10, 0);
  client.set_write_timeout(10, 0);
  return client;
}

Answer From(const httplib::Result& result) {
  if (!result) return {};
  return {result->status, result->body};
}

}  // namespace

Answer Post(int port, const std::string& path, const std::string& body) {
  return From(Client(port).Post(path, body, "application/octet-stream"));
}

Answer Get(int port, const std::string& path) { return From(Client(port).Get(path)); }

std::string PreflightAllowedOrigin(int port, const std::string& path) {
  const httplib::Headers asking = {{"Origin", "http://page.example"},
                                   {"Access-Control-Request-Method", "POST"}};
  const auto result = Client(port).Options(path, asking);
  return result ? result->get_header_value("Access-Control-Allow-Origin") : std::string();
}

nlohmann::json AwaitVerdict(int port, const std::string& id, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  nlohmann::json run;
  do {
    run = Get(port, "/api/runs/" + id).Json();
    // A failed request or unparsable body is no object, and a missing status compares as null, so
    // both just lead to another poll.
    if (run.is_object() && (run["status"] == "verified" || run["status"] == "rejected" ||
                            run["status"] == "unverified"))
      return run;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return run;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

RunOutcome ReadSummary(const std::string& path) {
  RunOutcome summary;
  if (!ReadSummaryLine(ReadFile(path), summary))
    throw std::runtime_error("not a summary line: " + path);
  return summary;
}

}  // namespace boardtest
