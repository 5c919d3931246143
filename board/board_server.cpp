/*
 * Serves the board's HTTP API: it takes in runs, queues them for the verifying workers and reports
 * scores, replays and metrics. ServeBoard opens the database, sets up the budgets and starts the
 * workers before it listens. Answer then matches each request's path and method, parses its query
 * and hands it to its route. A submission is charged, checked and stored as queued, and its sender
 * gets an id with which to ask for the verdict later. Handlers share one database connection
 * behind a mutex, and a failure there travels as StoreDown until Answer turns it into a 503.
 */
#include "board/board_server.h"

#include <signal.h>
#include <sys/random.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include "board/store.h"
#include "board/verify_workers.h"
#include "replay/format/run_name.h"

namespace {

using nlohmann::json;

// Wall clock time, since it is stored with each run and shown as a date; it can jump when the
// system clock is set.
int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The division drops the milliseconds, so 1500 gives 1970-01-01T00:00:01Z. gmtime_r fills a local
// tm, where gmtime would share one between the pool's threads.
std::string IsoTime(int64_t milliseconds) {
  const std::time_t seconds = milliseconds / 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// getrandom may give fewer bytes than asked, or -1 when a signal interrupts it, so the loop goes
// on from what it has and returns only with the buffer full.
void RandomBytes(unsigned char* bytes, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = getrandom(bytes + got, size - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
  }
}

// Two digits for each byte, high half first: 0x3f becomes "3f", and 16 bytes become 32 digits.
std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> random(bytes);
  RandomBytes(random.data(), random.size());
  static const char Digits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : random) {
    hex += Digits[byte >> 4];
    hex += Digits[byte & 15];
  }
  return hex;
}

// 24 lowercase hex digits, which the pattern in Match must keep accepting. With 96 random bits, no
// check for an id already in use is made here.
std::string NewRunId() { return RandomHex(12); }

// A run being played is shown as queued, so clients see a single waiting state. Score, level and
// frames are null until the run has been played, which keeps a real score of 0 apart from no score
// yet.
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

HttpResponse Json(int status, const json& body) {
  return {status, "application/json", body.dump(), {}};
}

HttpResponse Error(int status, const std::string& reason) {
  return Json(status, {{"error", reason}});
}

// The database cannot answer just now: every route says 503, read or write.
struct StoreDown {};

// The connection the HTTP pool shares; the workers have their own. It is
// opened again after any failure, so a restarted database is found again.
struct SharedStore {
  std::mutex lock;
  // Null after a failure; the next With opens it again.
  std::unique_ptr<Store> store;
  std::string database;

  // Holds the lock for the whole of use, so requests take turns at the database. use must not call
  // With again, because the mutex is not recursive and would deadlock. The result is returned by
  // value and so outlives the lock.
  template <typename Use>
  auto With(Use use) {
    const std::lock_guard<std::mutex> hold(lock);
    try {
      if (!store) store = OpenStore(database);
      return use(*store);
    } catch (const std::exception& failed) {
      std::fprintf(stderr, "ferrow-board: %s\n", failed.what());
      // Any exception out of use drops the connection, as its state is no longer known. Callers
      // see only StoreDown; the cause goes to stderr.
      store.reset();
      throw StoreDown{};
    }
  }
};

// Token buckets per address, refilled evenly, kept in the database so that
// every board sharing it counts the same budget. The address itself is never
// kept: only a hash keyed by a secret the database holds, and a bucket that
// has filled up again is forgotten.
struct Budgets {
  SharedStore& shared;
  std::string secret;
  // The most each bucket can hold and also its refill: runs per minute, frames and bytes per hour.
  BudgetAmounts full;
  // When full buckets were last forgotten, in milliseconds; 0 makes the first Take sweep.
  std::atomic<int64_t> swept{0};

  Budgets(const BoardOptions& options, SharedStore& shared)
      : shared(shared),
        full{static_cast<double>(options.submissionsPerMinute),
             static_cast<double>(options.framesPerHour),
             static_cast<double>(options.bytesPerHour)} {
    // madeNow is only an offer: the secret used is the one the store returns. A database failure
    // leaves the constructor as StoreDown.
    const std::string madeNow = RandomHex(16);
    secret = shared.With([&](Store& store) { return store.BudgetSecret(madeNow); });
  }

  // The sender as the budgets and the queue know it.
  std::string Sender(const std::string& addressKey) const {
    char text[17];
    // Changing the hash, the secret or the order of the two parts gives each address a new key, so
    // what it has already spent no longer counts against it.
    std::snprintf(text, sizeof text, "%016zx", std::hash<std::string>()(addressKey + secret));
    return text;
  }

  // What the buckets hold after cost is taken, or when they lack it, what
  // they hold now. Throws StoreDown when the database fails.
  std::optional<BudgetAmounts> Take(const std::string& addressKey, const BudgetAmounts& cost) {
    const int64_t now = NowMilliseconds();
    // One thread at most sweeps in a minute: the exchange succeeds only for the first to replace
    // last, and the others go straight on. The sweep has its own With, finished before the next
    // one takes the lock.
    if (int64_t last = swept.load(); now - last > 60000 && swept.compare_exchange_strong(last, now))
      shared.With([](Store& store) {
        store.ForgetFullBudgets();
        return 0;
      });
    return shared.With(
        [&](Store& store) { return store.TakeBudget(Sender(addressKey), cost, full); });
  }

  // Seconds to wait before a run may come, or 0 when it is taken.
  int64_t TakeRun(const std::string& addressKey) {
    // An empty result means the run was taken; a value means it was refused, and tells what the
    // buckets hold.
    const auto left = Take(addressKey, {1, 0, 0});
    if (!left) return 0;
    // The missing part of a run divided by the refill per second. With 10 runs a minute and 0.25
    // left, 0.75 * 60 / 10 is 4.5, cut to 4, plus 1 gives 5. The added second rounds up and keeps
    // a short wait from becoming 0, which would mean taken.
    return 1 + static_cast<int64_t>((1 - left->runs) * 60 / full.runs);
  }

  int64_t TakeCost(const std::string& addressKey, uint64_t frames, uint64_t bytes) {
    const BudgetAmounts cost{0, static_cast<double>(frames), static_cast<double>(bytes)};
    const auto left = Take(addressKey, cost);
    if (!left) return 0;
    // The slower bucket decides; one that holds enough gives a negative wait and loses to the
    // other. With 216000 frames an hour, a cost of 36000 and 18000 left, the wait is 18000 * 3600
    // / 216000 = 300 seconds, returned as 301.
    const double wait = std::max((cost.frames - left->frames) * 3600 / full.frames,
                                 (cost.bytes - left->bytes) * 3600 / full.bytes);
    return 1 + static_cast<int64_t>(wait);
  }
};

// What an operator watches, in Prometheus' text format.
struct Counters {
  // Guards both maps, which the pool's threads write while Text reads them.
  std::mutex lock;
  std::map<int, uint64_t> requestsByStatus;
  std::map<std::string, uint64_t> submissions;

  void Sent(int status) {
    const std::lock_guard<std::mutex> hold(lock);
    ++requestsByStatus[status];
  }
  void Submission(const std::string& answer) {
    const std::lock_guard<std::mutex> hold(lock);
    ++submissions[answer];
  }
  // A status or answer appears only once it has been counted. The answers are fixed words chosen
  // in Submit, so they need no escaping as label values.
  std::string Text() {
    const std::lock_guard<std::mutex> hold(lock);
    std::string text =
        "# HELP ferrow_board_http_requests_total Answers sent, by status.\n"
        "# TYPE ferrow_board_http_requests_total counter\n";
    for (const auto& [status, count] : requestsByStatus)
      text += "ferrow_board_http_requests_total{status=\"" + std::to_string(status) + "\"} " +
              std::to_string(count) + "\n";
    text +=
        "# HELP ferrow_board_submissions_total Runs submitted, by the board's answer.\n"
        "# TYPE ferrow_board_submissions_total counter\n";
    for (const auto& [answer, count] : submissions)
      text += "ferrow_board_submissions_total{answer=\"" + answer + "\"} " + std::to_string(count) +
              "\n";
    return text;
  }
};

// Lets web pages from any origin read the answers. A browser may keep the preflight result for
// 86400 seconds, one day.
std::vector<std::pair<std::string, std::string>> OtherOrigins() {
  return {{"Access-Control-Allow-Origin", "*"},
          {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
          {"Access-Control-Allow-Headers", "Content-Type"},
          {"Access-Control-Max-Age", "86400"}};
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A form-encoded query: false when it is malformed or names a parameter twice.
bool ParseQuery(const std::string& query, std::map<std::string, std::string>& parameters,
                std::string& reason) {
  // Appends the decoded text to out. A plus becomes a space only where it stands unescaped, so %2B
  // still yields a plus.
  const auto decode = [](const std::string& text, std::string& out) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%') {
        // Both digits must lie inside the text: "%4" has size 2 and fails at i + 2, while "%41"
        // passes and gives 4 * 16 + 1 = 65, the letter A.
        if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0)
          return false;
        out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return true;
  };
  size_t start = 0;
  // The last pair sets start to one past the size, which ends the loop: "a=1&b=2" has size 7, and
  // start goes 0, 4, 8. A trailing & leaves one empty pair, which is skipped.
  while (start <= query.size() && !query.empty()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    // Only the first equals sign splits, so "a=b=c" gives a the value "b=c". Without one, the
    // whole pair is the name and its value is empty.
    const size_t equals = pair.find('=');
    std::string name, value;
    if (!decode(pair.substr(0, equals), name) ||
        (equals != std::string::npos && !decode(pair.substr(equals + 1), value))) {
      reason = "the query is not percent-encoded";
      return false;
    }
    // Compared after decoding, so "a" and "%61" count as the same name.
    if (!parameters.emplace(name, value).second) {
      reason = name + " is given more than once";
      return false;
    }
  }
  return true;
}

// A whole decimal number from low to high, or nothing.
std::optional<int> WholeNumber(const std::string& text, int low, int high) {
  int value = 0;
  // Refuses an empty text, a leading plus or space, anything after the digits and a number too
  // large for int.
  const auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failed != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Holds references only; what they refer to lives in ServeBoard and must outlast the handlers.
struct Board {
  const BoardOptions& options;
  SharedStore& shared;
  WorkQueue& queue;
  Budgets& budgets;
  Counters& counters;
};

HttpResponse Submit(Board& board, const HttpRequest& request,
                    const std::map<std::string, std::string>& parameters) {
  // Charged before anything is checked, so a submission with a bad name or replay uses up a run as
  // well.
  if (const int64_t wait = board.budgets.TakeRun(request.addressKey)) {
    board.counters.Submission("too_many_runs");
    HttpResponse answer = Error(429, "too many runs from one address; try again in a minute");
    answer.headers.emplace_back("Retry-After", std::to_string(wait));
    return answer;
  }
  std::string name;
  std::string reason;
  const auto given = parameters.find("name");
  // A missing name goes in as an empty one, so CleanRunName alone decides what to do with it.
  if (!CleanRunName(given == parameters.end() ? std::string() : given->second, name, reason)) {
    board.counters.Submission("bad_name");
    return Error(400, reason);
  }
  uint64_t frames = 0;
  // Also sets frames, which the charge below needs, so this must come first. A body over the size
  // limit answers 413, other refusals 400.
  if (!AdmitReplay(request.body, board.options.limits, reason, &frames)) {
    board.counters.Submission("not_admitted");
    return Error(request.body.size() > board.options.limits.maxBytes ? 413 : 400, reason);
  }
  if (const int64_t wait =
          board.budgets.TakeCost(request.addressKey, frames, request.body.size())) {
    board.counters.Submission("over_budget");
    HttpResponse answer =
        Error(429,
              "this address has sent more play than the board verifies in an hour; try "
              "again in " +
                  std::to_string(wait) + " seconds");
    answer.headers.emplace_back("Retry-After", std::to_string(wait));
    return answer;
  }
  // The run is stored before the queue is told, so a worker that wakes can find it. If storing
  // fails, StoreDown leaves here with the queue untouched and nothing counted as accepted, but the
  // budget stays spent.
  const std::string id = NewRunId();
  board.shared.With([&](Store& store) {
    store.AddRun(id, name, request.body, NowMilliseconds(),
                 board.budgets.Sender(request.addressKey));
    return 0;
  });
  board.queue.Added();
  board.counters.Submission("accepted");
  // 202 because the run is only queued: its score comes later, under /api/runs/ and this id.
  return Json(202, {{"id", id}, {"status", RunQueued}});
}

HttpResponse Top(Board& board, const std::map<std::string, std::string>& parameters) {
  int limit = 10;
  if (const auto given = parameters.find("limit"); given != parameters.end()) {
    // An unusable limit is refused rather than clamped: 0, 101 and "ten" all give 400.
    const auto number = WholeNumber(given->second, 1, 100);
    if (!number) return Error(400, "limit is a number from 1 to 100");
    limit = *number;
  }
  const auto runs = board.shared.With([&](Store& store) { return store.BestRuns(limit); });
  json list = json::array();
  for (const RunRecord& run : runs) list.push_back(RunJson(run));
  return Json(200, {{"runs", list}});
}

// The board's paths and the methods each takes; OPTIONS only on the API's.
struct Route {
  enum Kind { Health, Metrics, Runs, Run, Replay, TopList, None } kind = None;
  std::string id;
  const char* allow = "";
};

Route Match(const std::string& path) {
  // Built once on first use, then only read, so threads can share it.
  static const std::regex RunPath("/api/runs/([0-9a-f]{1,64})(/replay)?");
  if (path == "/health") return {Route::Health, "", "GET, HEAD"};
  if (path == "/metrics") return {Route::Metrics, "", "GET, HEAD"};
  if (path == "/api/runs") return {Route::Runs, "", "POST, OPTIONS"};
  if (path == "/api/top") return {Route::TopList, "", "GET, HEAD, OPTIONS"};
  std::smatch parts;
  // The length is checked first, so a long path never reaches the regex. The second group is there
  // only when /replay follows the id.
  if (path.size() <= 80 && std::regex_match(path, parts, RunPath))
    return {parts[2].matched ? Route::Replay : Route::Run, parts[1], "GET, HEAD, OPTIONS"};
  return {};
}

bool Allows(const Route& route, const std::string& method) {
  // The separators around the list make only a whole method match: ", GET, HEAD," contains " GET,"
  // but not " GE,".
  const std::string allow = std::string(", ") + route.allow + ",";
  return allow.find(" " + method + ",") != std::string::npos;
}

HttpResponse Answer(Board& board, const HttpRequest& request) {
  const Route route = Match(request.path);
  if (route.kind == Route::None) return Error(404, "no such path");
  if (!Allows(route, request.method)) {
    HttpResponse answer = Error(405, "this path does not take " + request.method);
    answer.headers.emplace_back("Allow", route.allow);
    return answer;
  }
  // Answered before the query is parsed, so a malformed query cannot fail a browser's preflight.
  if (request.method == "OPTIONS") return {204, "", "", {}};
  std::map<std::string, std::string> parameters;
  std::string reason;
  if (!ParseQuery(request.query, parameters, reason)) return Error(400, reason);
  try {
    switch (route.kind) {
      case Route::Health:
        return Json(200, {{"status", "ok"}});
      case Route::Metrics: {
        // Asked of the database, so metrics also answer 503 while it is down. The other counts are
        // kept in this process's memory.
        const int64_t waiting = board.shared.With([](Store& store) { return store.WaitingRuns(); });
        const std::string queueDepth =
            "# HELP ferrow_board_queue_depth Runs waiting for a verdict, queued or being played.\n"
            "# TYPE ferrow_board_queue_depth gauge\n"
            "ferrow_board_queue_depth " +
            std::to_string(waiting) + "\n";
        return {200,
                "text/plain; version=0.0.4",
                board.counters.Text() + queueDepth + board.queue.counts.Text(),
                {}};
      }
      case Route::Runs:
        return Submit(board, request, parameters);
      case Route::TopList:
        return Top(board, parameters);
      case Route::Run: {
        const auto run = board.shared.With([&](Store& store) { return store.FindRun(route.id); });
        if (!run) return Error(404, "no such run");
        return Json(200, RunJson(*run));
      }
      case Route::Replay: {
        const auto replay =
            board.shared.With([&](Store& store) { return store.FindReplay(route.id); });
        if (!replay) return Error(404, "no such run");
        // The id can stand unescaped in the quoted file name, since Match lets only hex digits
        // through.
        return {
            200,
            "application/octet-stream",
            *replay,
            {{"Content-Disposition", "attachment; filename=\"" + route.id + ".ferrow-replay\""}}};
      }
      case Route::None:
        break;
    }
  } catch (const StoreDown&) {
    return Error(503, "the board cannot reach its database just now");
  }
  return Error(404, "no such path");
}

}  // namespace

int ServeBoard(const BoardOptions& options) {
  // Writing to a connection the client has closed would otherwise end the whole process; now the
  // write fails with an error instead.
  signal(SIGPIPE, SIG_IGN);
  SharedStore shared;
  shared.database = options.database;
  try {
    // Opened before anything else starts, so an unusable database stops the board at once rather
    // than at the first request.
    shared.store = OpenStore(options.database);
  } catch (const std::exception& failed) {
    std::fprintf(stderr, "ferrow-board: %s\n", failed.what());
    return 1;
  }
  WorkQueue queue;
  // Optional so that construction can fail inside the try while the object lives on after it. With
  // has already printed the cause.
  std::optional<Budgets> budgets;
  try {
    budgets.emplace(options, shared);
  } catch (const StoreDown&) {
    return 1;
  }
  Counters counters;
  Board board{options, shared, queue, *budgets, counters};
  HttpLimits limits = options.http;
  // The HTTP layer gets the same size limit that Submit checks replays against.
  limits.bodyBytes = options.limits.maxBytes;
  HttpHandlers handlers;
  handlers.answerAtOnce = [](const HttpRequest& request) -> std::optional<HttpResponse> {
    // Health costs nothing and must answer however busy the pool is.
    if (request.path == "/health" && (request.method == "GET" || request.method == "HEAD")) {
      // This answer does not pass through handlers.answer, so the cross-origin headers are added
      // here too.
      HttpResponse answer = Json(200, {{"status", "ok"}});
      answer.headers = OtherOrigins();
      return answer;
    }
    return std::nullopt;
  };
  handlers.answer = [&board](const HttpRequest& request) {
    HttpResponse answer = Answer(board, request);
    for (auto& header : OtherOrigins()) answer.headers.push_back(std::move(header));
    return answer;
  };
  handlers.sent = [&counters](int status) { counters.Sent(status); };
  // hardware_concurrency may return 0 when it cannot tell, so at least one worker is started.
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
  // Started before listening, so no run is accepted when the workers cannot start.
  if (!StartWorkers(work, queue, workers, reason)) {
    std::fprintf(stderr, "ferrow-board: will not start: %s\n", reason.c_str());
    return 1;
  }
  // Prints the port passed to the callback, because options.port may be 0 for any free one. The
  // flush gets the line out at once when stdout is a pipe or a file.
  const bool served = ServeHttp(options.host, options.port, limits, handlers, [&](int port) {
    std::printf("ferrow-board: serving on http://%s:%d/ with %d verifiers\n", options.host.c_str(),
                port, workers);
    std::fflush(stdout);
  });
  if (!served) {
    std::fprintf(stderr, "ferrow-board: cannot listen on %s:%d\n", options.host.c_str(),
                 options.port);
    return 1;
  }
  return 0;
}
