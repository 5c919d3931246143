// Where the board keeps its runs: one schema (board/migrations/), in SQLite
// or PostgreSQL. The queue of runs to verify lives in the same table, so a
// run the board has answered 202 for survives any crash.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Kept in the table; "running" reads as "queued" to the outside.
inline constexpr const char* RunQueued = "queued";
inline constexpr const char* RunRunning = "running";
inline constexpr const char* RunVerified = "verified";
inline constexpr const char* RunRejected = "rejected";
// Played too many times to an end that was the board's fault, never the
// run's: shown as "could not be verified" until an operator retries it.
inline constexpr const char* RunUnverified = "unverified";

struct RunRecord {
  std::string id;
  std::string name;
  std::string status;
  int64_t submitted = 0;  // milliseconds since 1970, UTC
  bool played = false;    // score, level and frames hold the board's playback
  int64_t score = 0;
  int64_t level = 0;
  int64_t frames = 0;
  std::string reason;
};

struct ClaimedRun {
  std::string id;
  std::string replay;
};

// How the board's playback of a run ended.
struct RunVerdict {
  bool verified = false;
  bool played = false;
  int64_t seed = 0;
  int64_t score = 0;
  int64_t level = 0;
  int64_t frames = 0;
  std::string checksum;  // of the play state at the run's end, in hex
  std::string reason;
};

// A sender's three token buckets: runs, frames and bytes. Runs refill evenly
// over a minute, frames and bytes over an hour; a bucket holds one period's
// worth.
struct BudgetAmounts {
  double runs = 0;
  double frames = 0;
  double bytes = 0;
};

// One connection; each thread opens its own. Every operation commits before
// it returns and throws std::runtime_error when the database fails.
struct Store {
  virtual ~Store() = default;
  // sender: a keyed hash of the sender's address, for the queue's fairness.
  virtual void AddRun(const std::string& id, const std::string& name, const std::string& replay,
                      int64_t submitted, const std::string& sender) = 0;
  virtual std::optional<RunRecord> FindRun(const std::string& id) = 0;
  virtual std::optional<std::string> FindReplay(const std::string& id) = 0;
  virtual std::vector<RunRecord> BestRuns(int limit) = 0;
  // Takes a queued run, or a running one claimed before staleClaimsBefore
  // (its board is gone), marking it claimed by instance at now: of those, one
  // whose sender has the fewest runs being played, the oldest first.
  virtual std::optional<ClaimedRun> ClaimRun(const std::string& instance, int64_t now,
                                             int64_t staleClaimsBefore) = 0;
  // Writes the verdict of a run still claimed. A verified run whose seed,
  // frames and final checksum are those of a run already verified is the
  // same run sent again: it is rejected naming the first. A rejected run
  // keeps its reason, not its bytes; a judged run no longer keeps its sender.
  // Returns the verdict as written.
  virtual RunVerdict FinishRun(const std::string& id, const RunVerdict& verdict) = 0;
  // Puts a claimed run back in the queue after a playback that ended by the
  // board's fault; after maxAttempts such ends it is unverified, with why.
  virtual void ReturnRun(const std::string& id, const std::string& fault, int maxAttempts) = 0;
  // Puts the runs claimed by instance back in the queue, but for those in
  // held (still being played or written).
  virtual void ReturnClaims(const std::string& instance, const std::vector<std::string>& held) = 0;
  // Puts every running run back in the queue: for a board that knows it is
  // the only one on its database, at start.
  virtual void RequeueRunning() = 0;
  // Queues every unverified run again, its attempts counted afresh; returns
  // how many.
  virtual int64_t RetryUnverified() = 0;
  // Runs waiting for a verdict: queued, or claimed and being played.
  virtual int64_t WaitingRuns() = 0;
  // The secret that keys the hash of senders' addresses: made once, at
  // random, the first time it is asked for; the same for every board on the
  // database, so that they count one address as one sender.
  virtual std::string BudgetSecret(const std::string& madeNow) = 0;
  // Refills the sender's buckets (full: what each holds) to the database's
  // time and takes cost from them, all or nothing, so that boards sharing the
  // database never spend the same tokens twice. Empty when taken, else what
  // the buckets hold now.
  virtual std::optional<BudgetAmounts> TakeBudget(const std::string& sender,
                                                  const BudgetAmounts& cost,
                                                  const BudgetAmounts& full) = 0;
  // Forgets the buckets untouched for an hour, which are full again.
  virtual void ForgetFullBudgets() = 0;
};

// "sqlite:FILE" or "postgresql://...". Opens the database and brings its
// schema up to date. Throws std::runtime_error with the reason when it cannot.
std::unique_ptr<Store> OpenStore(const std::string& database);
// Whether several boards may serve from this database at once (PostgreSQL),
// or it is one board's alone (a SQLite file, which its board may take whole).
bool SeveralBoardsMayShare(const std::string& database);

// Shared by both stores: the WHERE clause that keeps each name's best
// verified run (the highest score, then the earliest), and the reasons given
// for a run sent again and for one the board could not play to an end.
extern const char* const BestOfEachName;
std::string SameRunReason(const std::string& firstId);
std::string UnverifiedReason(const std::string& fault);

// The migrations kept in board/migrations/, in order: number and SQL.
struct Migration {
  int version;
  const char* sql;
};
const std::vector<Migration>& BoardMigrations();

std::unique_ptr<Store> OpenSqliteStore(const std::string& file);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);
