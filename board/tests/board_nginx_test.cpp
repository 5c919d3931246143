// The operator's nginx site in front of a board: Debian's nginx run as an
// ordinary user on 127.0.0.1 with packaging/board/ferrow-board.nginx and a
// throwaway certificate, a run submitted through it, and the board's budget
// counting each client (from X-Forwarded-For) and not the proxy.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>

#include "board/tests/board_process.h"
#include "board/tests/raw_http.h"
#include "testsupport/ordinary_user.h"
#include "testsupport/temp_directory.h"

namespace {

using namespace std::chrono_literals;

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return 0;
  }
  close(fd);
  return ntohs(address.sin_port);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Nginx {
  pid_t pid = -1;
  ~Nginx() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// curl from the address source: the status, and the body in body.
int Curl(const std::string& arguments, const std::string& source, std::string& body) {
  const std::string command = "curl -s -S --max-time 30 --interface " + source + " " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  std::string out;
  char chunk[4096];
  size_t got = 0;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
  pclose(pipe);
  // The status comes last, on a line of its own (-w).
  const size_t line = out.rfind('\n');
  if (line == std::string::npos) return 0;
  body = out.substr(0, line);
  return std::atoi(out.c_str() + line + 1);
}

TEST(BoardNginxTest, TheSiteBuffersRunsAndTheBudgetCountsTheClientNotTheProxy) {
  testsupport::TempDirectory folder;
  const std::string place = folder.path().string();
  const std::string cert = place + "/cert.pem";
  const std::string key = place + "/key.pem";
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                         "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                         key + " -out " + cert + " >/dev/null 2>&1")
                            .c_str()),
            0);
  boardtest::BoardProcess board("sqlite:" + place + "/board.sqlite",
                                {"--trusted-proxy", "127.0.0.1", "--per-minute", "2"});

  const int port = FreePort();
  std::string site = boardtest::ReadFile(FERROW_BOARD_NGINX_SITE);
  site = Replace(site, "127.0.0.1:8090", "127.0.0.1:" + std::to_string(board.port));
  site = Replace(site, "listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(port) + " ssl;");
  site = Replace(site, "listen [::]:443 ssl;", "");
  site = Replace(site, "/etc/ssl/certs/board.example.org.pem", cert);
  site = Replace(site, "/etc/ssl/private/board.example.org.key", key);
  std::ofstream(place + "/nginx.conf")
      << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << place
      << "/nginx.pid;\nerror_log " << place
      << "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
      << "  client_body_temp_path " << place << "/body;\n  proxy_temp_path " << place
      << "/proxy;\n  fastcgi_temp_path " << place << "/fastcgi;\n  uwsgi_temp_path " << place
      << "/uwsgi;\n  scgi_temp_path " << place << "/scgi;\n"
      << site << "}\n";
  testsupport::GiveFolderToOrdinaryUser(folder.path());
  Nginx nginx;
  nginx.pid = fork();
  if (nginx.pid == 0) {
    if (!testsupport::BecomeOrdinaryUser()) _exit(126);
    execl("/usr/sbin/nginx", "nginx", "-e", (place + "/error.log").c_str(), "-p", place.c_str(),
          "-c", (place + "/nginx.conf").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  bool listening = false;
  for (int i = 0; i < 200 && !listening; ++i) {
    const int fd = boardtest::ConnectFrom("127.0.0.1", port);
    listening = fd >= 0;
    if (fd >= 0) close(fd);
    if (!listening) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(listening) << boardtest::ReadFile(place + "/error.log");

  const std::string url = "https://127.0.0.1:" + std::to_string(port);
  const std::string post = "-w '\\n%{http_code}' --cacert " + cert + " --data-binary @" +
                           FERROW_BOARD_TEST_RUNS + "/lost-finished.ferrow-replay ";
  std::string body;
  // Two runs for 127.0.0.3, then its budget of two a minute is spent, even
  // when it claims to be someone else.
  ASSERT_EQ(Curl(post + url + "/api/runs?name=ann", "127.0.0.3", body), 202) << body;
  const std::string id = nlohmann::json::parse(body)["id"];
  EXPECT_EQ(Curl(post + url + "/api/runs?name=ann", "127.0.0.3", body), 202) << body;
  EXPECT_EQ(Curl(post + url + "/api/runs?name=ann", "127.0.0.3", body), 429) << body;
  EXPECT_EQ(Curl(post + "-H 'X-Forwarded-For: 10.1.2.3' " + url + "/api/runs?name=ann", "127.0.0.3",
                 body),
            429)
      << body;
  // Another client behind the same proxy has a budget of its own.
  EXPECT_EQ(Curl(post + url + "/api/runs?name=bob", "127.0.0.4", body), 202) << body;
  // The run is played and its verdict read through the proxy.
  std::string status;
  for (int i = 0; i < 600 && status != "verified" && status != "rejected"; ++i) {
    std::this_thread::sleep_for(100ms);
    if (Curl("-w '\\n%{http_code}' --cacert " + cert + " " + url + "/api/runs/" + id, "127.0.0.3",
             body) == 200)
      status = nlohmann::json::parse(body, nullptr, false).value("status", "");
  }
  EXPECT_EQ(status, "verified");
}

}  // namespace
