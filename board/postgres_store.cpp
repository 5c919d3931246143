// The board's runs in PostgreSQL, through libpqxx. Several boards may share
// one database: a claim takes a queued run no other transaction has locked.
#include <algorithm>
#include <pqxx/pqxx>
#include <set>
#include <stdexcept>
#include <string>

#include "board/store.h"

namespace {

// ReadRun reads these columns by position, so a change of order or number here must be made there
// too.
constexpr const char* RunColumns = "id, name, status, submitted, score, level, frames, reason";

// A NULL score marks a run that was not played: WriteVerdict stores a score just for played ones.
// The numbers then read as 0, so callers need played to tell that from a real score of 0.
RunRecord ReadRun(const pqxx::row& row) {
  RunRecord run;
  run.id = row[0].as<std::string>();
  run.name = row[1].as<std::string>();
  run.status = row[2].as<std::string>();
  run.submitted = row[3].as<int64_t>();
  run.played = !row[4].is_null();
  run.score = row[4].as<int64_t>(0);
  run.level = row[5].as<int64_t>(0);
  run.frames = row[6].as<int64_t>(0);
  run.reason = row[7].as<std::string>(std::string());
  return run;
}

std::string Bytes(const pqxx::field& field) {
  const pqxx::binarystring bytes(field);
  return bytes.str();
}

// Holds one connection, which libpqxx lets carry one transaction at a time, and takes no lock of
// its own, so calls on one store must not overlap. A transaction left without commit, as when a
// statement throws, is rolled back.
struct PostgresStore final : Store {
  pqxx::connection connection;

  explicit PostgresStore(const std::string& url) : connection(url) { Migrate(); }

  void Migrate() {
    pqxx::work work(connection);
    // One board migrates at a time; the others wait here.
    work.exec("SELECT pg_advisory_xact_lock(7022061)");
    work.exec(
        "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied BIGINT)");
    // Read after the lock is held, so a board that waited sees the versions the other one
    // committed. All migrations share this transaction: if one fails, none of them is kept.
    std::set<int> applied;
    for (const auto& row : work.exec("SELECT version FROM schema_version"))
      applied.insert(row[0].as<int>());
    // Each migration not yet applied, so that one numbered below another
    // already applied (made on another branch) still runs.
    for (const Migration& migration : BoardMigrations()) {
      if (applied.count(migration.version) != 0) continue;
      work.exec(migration.sql);
      work.exec_params(
          "INSERT INTO schema_version (version, applied) VALUES "
          "($1, (EXTRACT(EPOCH FROM now()) * 1000)::BIGINT)",
          migration.version);
    }
    work.commit();
  }

  void AddRun(const std::string& id, const std::string& name, const std::string& replay,
              int64_t submitted, const std::string& sender) override {
    pqxx::work work(connection);
    // Passed as binary because a replay may contain zero bytes, which would cut a text parameter
    // short.
    const pqxx::binarystring bytes(replay.data(), replay.size());
    work.exec_params(
        "INSERT INTO runs (id, name, status, submitted, replay, sender) VALUES ($1, $2, $3, $4, "
        "$5, $6)",
        id, name, RunQueued, submitted, bytes, sender);
    work.commit();
  }

  std::optional<RunRecord> FindRun(const std::string& id) override {
    pqxx::read_transaction work(connection);
    const pqxx::result rows =
        work.exec_params(std::string("SELECT ") + RunColumns + " FROM runs WHERE id = $1", id);
    if (rows.empty()) return std::nullopt;
    return ReadRun(rows[0]);
  }

  // Returns nullopt when there is no such run. A rejected run still has its row, but WriteVerdict
  // emptied its replay, so it gives an empty string.
  std::optional<std::string> FindReplay(const std::string& id) override {
    pqxx::read_transaction work(connection);
    const pqxx::result rows = work.exec_params("SELECT replay FROM runs WHERE id = $1", id);
    if (rows.empty()) return std::nullopt;
    return Bytes(rows[0][0]);
  }

  // Equal scores are ordered by the earlier submission, then by id, so the order is the same on
  // each call.
  std::vector<RunRecord> BestRuns(int limit) override {
    pqxx::read_transaction work(connection);
    const pqxx::result rows =
        work.exec_params(std::string("SELECT ") + RunColumns + " FROM runs " + BestOfEachName +
                             " ORDER BY score DESC, submitted, id LIMIT $1",
                         limit);
    std::vector<RunRecord> runs;
    for (const auto& row : rows) runs.push_back(ReadRun(row));
    return runs;
  }

  // Candidates are queued runs and running ones claimed before staleClaimsBefore. Those whose
  // sender has the fewest runs in progress go first: if one sender has two running and another
  // none, the second sender's run is taken even if it came later. The commit releases the row
  // lock, and from then on the 'running' status and claim time hold the claim. Claiming leaves
  // attempts alone; ReturnRun raises it.
  std::optional<ClaimedRun> ClaimRun(const std::string& instance, int64_t now,
                                     int64_t staleClaimsBefore) override {
    pqxx::work work(connection);
    // SKIP LOCKED: two boards claiming at once never take the same run.
    const pqxx::result rows = work.exec_params(
        "UPDATE runs SET status = 'running', claimed = $1, claimed_by = $3 WHERE id = ("
        "SELECT id FROM runs q WHERE status = 'queued' OR (status = 'running' AND claimed < $2) "
        "ORDER BY (SELECT COUNT(*) FROM runs r WHERE r.status = 'running' AND r.sender = "
        "q.sender), submitted, id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, replay",
        now, staleClaimsBefore, instance);
    work.commit();
    if (rows.empty()) return std::nullopt;
    return ClaimedRun{rows[0][0].as<std::string>(), Bytes(rows[0][1])};
  }

  RunVerdict FinishRun(const std::string& id, const RunVerdict& verdict) override {
    // The unique index on verified runs settles two copies verified at once:
    // the second commit fails, and the next try finds the first.
    for (int attempt = 0;; ++attempt) {
      try {
        return WriteVerdict(id, verdict);
      } catch (const pqxx::unique_violation&) {
        // Attempts 0 and 1 are retried and the third failure is passed on. Each try opens a new
        // transaction, since the violation has spoiled the old one.
        if (attempt >= 2) throw;
      }
    }
  }

  // Returns the verdict as settled, which can differ from the one given: a verified run becomes a
  // rejected one when an earlier copy is already verified.
  RunVerdict WriteVerdict(const std::string& id, const RunVerdict& verdict) {
    pqxx::work work(connection);
    RunVerdict written = verdict;
    if (verdict.verified) {
      // The run sent first keeps its place, whichever copy was played first.
      const pqxx::result same = work.exec_params(
          "SELECT other.id, (other.submitted, other.id) < (this.submitted, this.id) "
          "FROM runs other, runs this WHERE this.id = $4 AND other.status = 'verified' AND "
          "other.seed = $1 AND other.frames = $2 AND other.checksum = $3 AND other.id <> $4",
          verdict.seed, verdict.frames, verdict.checksum, id);
      if (!same.empty()) {
        const std::string other = same[0][0].as<std::string>();
        if (same[0][1].as<bool>()) {
          written.verified = false;
          written.reason = SameRunReason(other);
        } else {
          // Has to come before this run is marked verified below, or the two copies would both be
          // verified for a moment and break the unique index.
          work.exec_params(
              "UPDATE runs SET status = $1, reason = $2, replay = ''::BYTEA WHERE id = $3",
              RunRejected, SameRunReason(id), other);
        }
      }
    }
    // A CASE without ELSE gives NULL, so an unplayed run gets no score or other results. Only a
    // verified run keeps its replay. The status test keeps a late verdict from changing a run that
    // was already finished or put back in the queue.
    work.exec_params(
        "UPDATE runs SET status = $1, seed = CASE WHEN $2 THEN $3::BIGINT END, "
        "score = CASE WHEN $2 THEN $4::BIGINT END, level = CASE WHEN $2 THEN $5::BIGINT END, "
        "frames = CASE WHEN $2 THEN $6::BIGINT END, checksum = CASE WHEN $2 THEN $7 END, "
        "reason = NULLIF($8, ''), claimed = NULL, claimed_by = NULL, sender = NULL, "
        "replay = CASE WHEN $9 THEN replay ELSE ''::BYTEA END "
        "WHERE id = $10 AND status = 'running'",
        written.verified ? RunVerified : RunRejected, written.played, written.seed, written.score,
        written.level, written.frames, written.checksum, written.reason, written.verified, id);
    work.commit();
    return written;
  }

  // Gives a claimed run back after a fault. The right-hand sides all see the old row, hence the
  // repeated attempts + 1. With maxAttempts 3, a run at 1 goes back to the queue with 2 and no
  // reason, and a run at 2 becomes 'unverified' with the reason.
  void ReturnRun(const std::string& id, const std::string& fault, int maxAttempts) override {
    pqxx::work work(connection);
    work.exec_params(
        "UPDATE runs SET attempts = attempts + 1, claimed = NULL, claimed_by = NULL, "
        "status = CASE WHEN attempts + 1 >= $1 THEN 'unverified' ELSE 'queued' END, "
        "reason = CASE WHEN attempts + 1 >= $1 THEN $2 END WHERE id = $3 AND status = 'running'",
        maxAttempts, UnverifiedReason(fault), id);
    work.commit();
  }

  // Requeues the runs claimed under this instance's name that are not in held, without counting an
  // attempt. With claims a and b and held containing b, a goes back.
  void ReturnClaims(const std::string& instance, const std::vector<std::string>& held) override {
    pqxx::work work(connection);
    // FOR UPDATE keeps the rows from changing until the commit. The update below tests the id
    // alone, so without the lock it could requeue a run that had just been finished.
    const pqxx::result claims = work.exec_params(
        "SELECT id FROM runs WHERE status = 'running' AND claimed_by = $1 FOR UPDATE", instance);
    for (const auto& row : claims) {
      const std::string id = row[0].as<std::string>();
      if (std::find(held.begin(), held.end(), id) != held.end()) continue;
      work.exec_params(
          "UPDATE runs SET status = 'queued', claimed = NULL, claimed_by = NULL WHERE id = $1", id);
    }
    work.commit();
  }

  // Takes no account of claimed_by, so the claims of all boards on this database go back to the
  // queue.
  void RequeueRunning() override {
    pqxx::work work(connection);
    work.exec(
        "UPDATE runs SET status = 'queued', claimed = NULL, claimed_by = NULL "
        "WHERE status = 'running'");
    work.commit();
  }

  // Resetting attempts gives each of these runs its full number of tries again. Returns how many
  // were requeued.
  int64_t RetryUnverified() override {
    pqxx::work work(connection);
    const pqxx::result done = work.exec(
        "UPDATE runs SET status = 'queued', attempts = 0, reason = NULL "
        "WHERE status = 'unverified'");
    work.commit();
    return done.affected_rows();
  }

  // Counts runs still without a verdict, those being played included.
  int64_t WaitingRuns() override {
    pqxx::work work(connection);
    const pqxx::result count =
        work.exec("SELECT COUNT(*) FROM runs WHERE status IN ('queued', 'running')");
    work.commit();
    return count[0][0].as<int64_t>();
  }

  // The first secret stored wins, and all boards get that one back. The caller must use the
  // returned value, as madeNow is dropped when a row already exists.
  std::string BudgetSecret(const std::string& madeNow) override {
    pqxx::work work(connection);
    work.exec_params(
        "INSERT INTO budget_secret (id, secret) VALUES (1, $1) ON CONFLICT (id) DO NOTHING",
        madeNow);
    const pqxx::row secret = work.exec1("SELECT secret FROM budget_secret WHERE id = 1");
    work.commit();
    return secret[0].as<std::string>();
  }

  // Returns nullopt when the cost was taken, and the refilled amounts when it was refused. The
  // three buckets are charged together or not at all.
  std::optional<BudgetAmounts> TakeBudget(const std::string& sender, const BudgetAmounts& cost,
                                          const BudgetAmounts& full) override {
    // $1 the sender; each bucket refilled to $5 (the database's now) from
    // $2-$4 (the full buckets); $6-$8 the cost. The UPDATE reads the row as
    // it is once it holds its lock, so a board waiting on another's take
    // refills from what that one left.
    const std::string elapsed = "GREATEST(0, $5::bigint - updated)";
    const std::string runs = "LEAST($2::float8, runs + " + elapsed + " * $2::float8 / 60000)";
    const std::string frames = "LEAST($3::float8, frames + " + elapsed + " * $3::float8 / 3600000)";
    const std::string bytes = "LEAST($4::float8, bytes + " + elapsed + " * $4::float8 / 3600000)";
    pqxx::work work(connection);
    const auto now = work.exec1("SELECT (EXTRACT(EPOCH FROM clock_timestamp()) * 1000)::BIGINT")[0]
                         .as<int64_t>();
    // A new sender starts with full buckets, so the UPDATE below can charge it like a known one.
    work.exec_params(
        "INSERT INTO budgets (sender, runs, frames, bytes, updated) VALUES ($1, $2, $3, $4, $5) "
        "ON CONFLICT (sender) DO NOTHING",
        sender, full.runs, full.frames, full.bytes, now);
    // The WHERE clause repeats the refill, so the test and the new amounts agree. A refusal writes
    // nothing: updated stays, and the time already waited still counts at the next try.
    const pqxx::result taken = work.exec_params(
        "UPDATE budgets SET runs = " + runs + " - $6::float8, frames = " + frames +
            " - $7::float8, bytes = " + bytes +
            " - $8::float8, updated = GREATEST(updated, $5::bigint) WHERE sender = $1 AND " + runs +
            " >= $6::float8 AND " + frames + " >= $7::float8 AND " + bytes + " >= $8::float8",
        sender, full.runs, full.frames, full.bytes, now, cost.runs, cost.frames, cost.bytes);
    std::optional<BudgetAmounts> left;
    if (taken.affected_rows() != 1) {
      const pqxx::row row = work.exec_params1(
          "SELECT " + runs + ", " + frames + ", " + bytes + " FROM budgets WHERE sender = $1",
          sender, full.runs, full.frames, full.bytes, now);
      left = BudgetAmounts{row[0].as<double>(), row[1].as<double>(), row[2].as<double>()};
    }
    work.commit();
    return left;
  }

  // After 3600000 ms, one hour, without a take, even the hourly buckets have refilled. Deleting
  // the row loses nothing, since TakeBudget starts an absent sender with full buckets.
  void ForgetFullBudgets() override {
    pqxx::work work(connection);
    work.exec(
        "DELETE FROM budgets WHERE updated < "
        "(EXTRACT(EPOCH FROM clock_timestamp()) * 1000)::BIGINT - 3600000");
    work.commit();
  }
};

}  // namespace

// The constructor both connects and migrates, so a libpqxx failure in either leaves here as a
// runtime_error, and callers need not know pqxx types.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url) {
  try {
    return std::make_unique<PostgresStore>(url);
  } catch (const pqxx::failure& failed) {
    throw std::runtime_error(std::string("postgresql: ") + failed.what());
  }
}
