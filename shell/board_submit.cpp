/*
 * Sends a saved run to a board over HTTP and polls until the board reports a verdict. The replay
 * is loaded and the name checked before any connection is made, so a bad file or name costs no
 * network traffic. The post yields an id, and that id is what the polling loop asks about.
 * Failures go through one helper that prints to stderr and returns exit code 1.
 */
#include "shell/board_submit.h"

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "replay/format/run_name.h"
#include "replay/kept_runs.h"
#include "replay/replay_files.h"

namespace {

using nlohmann::json;

int Complain(const std::string& message) {
  std::fprintf(stderr, "ferrow: %s\n", message.c_str());
  return 1;
}

// The login name when the board would take it whole, else "player": never a
// name cut in the middle of a character.
std::string DefaultName() {
  const char* user = std::getenv("USER");
  std::string name;
  std::string reason;
  return user != nullptr && CleanRunName(user, name, reason) ? name : "player";
}

// "http://host:port/base" -> "http://host:port" and "/base".
void SplitUrl(const std::string& url, std::string& origin, std::string& base) {
  const size_t scheme = url.find("://");
  const size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  origin = url.substr(0, path);
  base = path == std::string::npos ? "" : url.substr(path);
  while (!base.empty() && base.back() == '/') base.pop_back();
}

std::string ErrorOf(const httplib::Result& result) {
  if (!result) return "the board did not answer: " + httplib::to_string(result.error());
  // With exceptions off, a body that is not JSON parses to a discarded value, which is no object,
  // so the status line below is used.
  const json body = json::parse(result->body, nullptr, false);
  if (body.is_object() && body.contains("error")) return body["error"].get<std::string>();
  return "the board answered " + std::to_string(result->status);
}

}  // namespace

int SubmitRunToBoard(const std::string& url, const std::string& name, const std::string& file) {
  const std::string path = file.empty() ? LastRunPath(".") : file;
  LoadedReplay replay;
  std::string error;
  if (!LoadReplay(path, replay, error)) {
    return Complain(file.empty() ? "no finished run to send (" + error + ")" : error);
  }
  // The default stands only when no name was given; a given name that fails the check stops the
  // submission.
  std::string sentName = DefaultName();
  if (!name.empty() && !CleanRunName(name, sentName, error)) return Complain(error);
  std::string origin;
  std::string base;
  SplitUrl(url, origin, base);
  // The client takes only the origin, so the base has to be put in front of each request path.
  httplib::Client client(origin);
  if (!client.is_valid()) return Complain("not a board address: " + url);
  client.set_connection_timeout(10, 0);
  client.set_read_timeout(30, 0);
  const httplib::Params query = {{"name", sentName}};
  const std::string target = httplib::append_query_params(base + "/api/runs", query);
  const auto sent = client.Post(target, replay.bytes, "application/octet-stream");
  // 202 means accepted but not yet played, so the verdict has to be polled for.
  if (!sent || sent->status != 202) return Complain("the run was not taken: " + ErrorOf(sent));
  const std::string id = json::parse(sent->body, nullptr, false).value("id", "");
  std::printf("sent: run %s is queued at %s\n", id.c_str(), url.c_str());
  // Shows the line before the long wait even when stdout is a pipe and so buffered.
  std::fflush(stdout);

  // The board plays it again; a long run takes a while.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(30);
  while (std::chrono::steady_clock::now() < deadline) {
    const auto answer = client.Get(base + "/api/runs/" + id);
    // A failed request or another status is not final: the loop sleeps and asks again until the
    // deadline.
    if (answer && answer->status == 200) {
      const json run = json::parse(answer->body, nullptr, false);
      const std::string status = run.is_object() ? run.value("status", "") : "";
      if (status == "verified") {
        std::printf("verified: score=%lld level=%lld frames=%lld\n", run["score"].get<long long>(),
                    run["level"].get<long long>(), run["frames"].get<long long>());
        return 0;
      }
      if (status == "rejected") {
        const std::string reason =
            run["reason"].is_string() ? run["reason"].get<std::string>() : "no reason given";
        std::printf("rejected: %s\n", reason.c_str());
        return 1;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return Complain("the board has not played the run yet; ask later for run " + id);
}
