#include "board/board_server.h"

#include <httplib.h>
#include <signal.h>
#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "replay/format/run_name.h"
#include "board/store.h"
#include "board/verify_workers.h"

namespace {

using nlohmann::json;

int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string IsoTime(int64_t milliseconds) {
  const std::time_t seconds = milliseconds / 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string NewRunId() {
  unsigned char bytes[12];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
  static const char Digits[] = "0123456789abcdef";
  std::string id;
  for (unsigned char byte : bytes) {
    id += Digits[byte >> 4];
    id += Digits[byte & 15];
  }
  return id;
}

json RunJson(const RunRecord& run) {
  json out = {{"id", run.id},
              {"name", run.name},
              {"status", run.status == RunRunning ? RunQueued : run.status},
              {"submitted", IsoTime(run.submitted)}};
  out["score"] = run.played ? json(run.score) : json(nullptr);
  out["level"] = run.played ? json(run.level) : json(nullptr);
  out["frames"] = run.played ? json(run.frames) : json(nullptr);
  out["reason"] = run.reason.empty() ? json(nullptr) : json(run.reason);
  return out;
}

void SendJson(httplib::Response& response, int status, const json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

void SendError(httplib::Response& response, int status, const std::string& reason) {
  SendJson(response, status, {{"error", reason}});
}

// Submissions per address in the current minute; nothing else about a sender.
struct RateCounter {
  std::mutex lock;
  int64_t minute = 0;
  std::unordered_map<std::string, int> counts;

  bool Allow(const std::string& address, int perMinute) {
    const std::lock_guard<std::mutex> hold(lock);
    const int64_t now = NowMilliseconds() / 60000;
    if (now != minute) {
      minute = now;
      counts.clear();
    }
    return ++counts[address] <= perMinute;
  }
};

// The connection the HTTP threads share; the workers have their own.
struct SharedStore {
  std::mutex lock;
  std::unique_ptr<Store> store;
};

void AllowOtherOrigins(httplib::Response& response) {
  response.set_header("Access-Control-Allow-Origin", "*");
  response.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
  response.set_header("Access-Control-Allow-Headers", "Content-Type");
  response.set_header("Access-Control-Max-Age", "86400");
}

void Route(httplib::Server& server, const BoardOptions& options, SharedStore& shared,
           WorkQueue& queue, RateCounter& rates) {
  server.set_post_routing_handler(
      [](const httplib::Request&, httplib::Response& response) { AllowOtherOrigins(response); });
  server.Options(
      ".*", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
  server.Get("/health", [](const httplib::Request&, httplib::Response& response) {
    SendJson(response, 200, {{"status", "ok"}});
  });

  server.Post("/api/runs", [&](const httplib::Request& request, httplib::Response& response) {
    if (!rates.Allow(request.remote_addr, options.submissionsPerMinute)) {
      SendError(response, 429, "too many runs from one address; try again in a minute");
      return;
    }
    std::string name;
    std::string reason;
    if (!CleanRunName(request.get_param_value("name"), name, reason)) {
      SendError(response, 400, reason);
      return;
    }
    if (!AdmitReplay(request.body, options.limits, reason)) {
      SendError(response, request.body.size() > options.limits.maxBytes ? 413 : 400, reason);
      return;
    }
    const std::string id = NewRunId();
    try {
      const std::lock_guard<std::mutex> hold(shared.lock);
      shared.store->AddRun(id, name, request.body, NowMilliseconds());
    } catch (const std::exception& failed) {
      std::fprintf(stderr, "ferrow-board: %s\n", failed.what());
      SendError(response, 503, "the board cannot keep runs just now");
      return;
    }
    queue.Added();
    SendJson(response, 202, {{"id", id}, {"status", RunQueued}});
  });

  server.Get(R"(/api/runs/([0-9a-f]{1,64}))",
             [&](const httplib::Request& request, httplib::Response& response) {
               std::optional<RunRecord> run;
               {
                 const std::lock_guard<std::mutex> hold(shared.lock);
                 run = shared.store->FindRun(request.matches[1]);
               }
               if (!run) return SendError(response, 404, "no such run");
               SendJson(response, 200, RunJson(*run));
             });

  server.Get(R"(/api/runs/([0-9a-f]{1,64})/replay)",
             [&](const httplib::Request& request, httplib::Response& response) {
               std::optional<std::string> replay;
               {
                 const std::lock_guard<std::mutex> hold(shared.lock);
                 replay = shared.store->FindReplay(request.matches[1]);
               }
               if (!replay) return SendError(response, 404, "no such run");
               response.set_header("Content-Disposition", "attachment; filename=\"" +
                                                              std::string(request.matches[1]) +
                                                              ".ferrow-replay\"");
               response.set_content(*replay, "application/octet-stream");
             });

  server.Get("/api/top", [&](const httplib::Request& request, httplib::Response& response) {
    int limit = 10;
    if (request.has_param("limit")) {
      try {
        limit = std::stoi(request.get_param_value("limit"));
      } catch (const std::exception&) {
        return SendError(response, 400, "limit is a number from 1 to 100");
      }
      if (limit < 1 || limit > 100)
        return SendError(response, 400, "limit is a number from 1 to 100");
    }
    std::vector<RunRecord> runs;
    {
      const std::lock_guard<std::mutex> hold(shared.lock);
      runs = shared.store->BestRuns(limit);
    }
    json list = json::array();
    for (const RunRecord& run : runs) list.push_back(RunJson(run));
    SendJson(response, 200, {{"runs", list}});
  });

  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
        std::string what = "unknown failure";
        try {
          std::rethrow_exception(std::move(failure));
        } catch (const std::exception& failed) {
          what = failed.what();
        } catch (...) {
        }
        std::fprintf(stderr, "ferrow-board: %s\n", what.c_str());
        SendError(response, 500, "the board failed on this request");
      });
}

}  // namespace

int ServeBoard(const BoardOptions& options) {
  signal(SIGPIPE, SIG_IGN);
  SharedStore shared;
  try {
    shared.store = OpenStore(options.database);
  } catch (const std::exception& failed) {
    std::fprintf(stderr, "ferrow-board: %s\n", failed.what());
    return 1;
  }
  WorkQueue queue;
  RateCounter rates;
  httplib::Server server;
  server.set_payload_max_length(options.limits.maxBytes);
  server.set_read_timeout(10, 0);
  // Headers and body go out in two writes; without this the second waits
  // for the client's delayed acknowledgement.
  server.set_tcp_nodelay(true);
  Route(server, options, shared, queue, rates);
  // Port 0 takes any free port; the line below says which.
  const int port = options.port == 0
                       ? server.bind_to_any_port(options.host)
                       : (server.bind_to_port(options.host, options.port) ? options.port : -1);
  if (port < 0) {
    std::fprintf(stderr, "ferrow-board: cannot listen on %s:%d\n", options.host.c_str(),
                 options.port);
    return 1;
  }
  const int workers = options.workers > 0
                          ? options.workers
                          : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  WorkOptions work;
  work.database = options.database;
  work.verifier = options.verifier;
  work.checkRun = options.checkRun;
  work.instance = options.instance;
  work.staleClaimSeconds = options.staleClaimSeconds;
  std::string reason;
  if (!StartWorkers(work, queue, workers, reason)) {
    std::fprintf(stderr, "ferrow-board: will not start: %s\n", reason.c_str());
    return 1;
  }
  std::printf("ferrow-board: serving on http://%s:%d/ with %d verifiers\n", options.host.c_str(),
              port, workers);
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
