// The board's runs in one SQLite file: write-ahead log, every commit synced,
// a busy wait instead of a failure while another connection writes.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>

#include "board/store.h"

namespace {

// Owns one prepared statement and finalizes it at the end of its scope; a copy would finalize the
// same handle twice. Parameters count from 1, columns from 0. A failed step throws, which makes a
// surrounding transaction roll back.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &handle, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(handle); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Text(int at, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary such as
    // SameRunReason(other) may be gone before Step.
    sqlite3_bind_text(handle, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Blob(int at, const std::string& bytes) {
    sqlite3_bind_blob64(handle, at, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  }
  void Integer(int at, int64_t value) { sqlite3_bind_int64(handle, at, value); }
  void Null(int at) { sqlite3_bind_null(handle, at); }
  void Real(int at, double value) { sqlite3_bind_double(handle, at, value); }
  // True while a row is there.
  bool Step() {
    const int result = sqlite3_step(handle);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(sqlite3_db_handle(handle)));
  }
  std::string ColumnText(int at) {
    const unsigned char* text = sqlite3_column_text(handle, at);
    const int size = sqlite3_column_bytes(handle, at);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), size);
  }
  std::string ColumnBlob(int at) {
    // SQLite gives a null pointer for a blob of no bytes as well as for NULL, so a replay cleared
    // to X'' reads as an empty string.
    const void* bytes = sqlite3_column_blob(handle, at);
    const int size = sqlite3_column_bytes(handle, at);
    return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
  }
  int64_t ColumnInteger(int at) { return sqlite3_column_int64(handle, at); }
  double ColumnReal(int at) { return sqlite3_column_double(handle, at); }
  bool ColumnNull(int at) { return sqlite3_column_type(handle, at) == SQLITE_NULL; }
};

constexpr const char* RunColumns = "id, name, status, submitted, score, level, frames, reason";

RunRecord ReadRun(Statement& row) {
  RunRecord run;
  run.id = row.ColumnText(0);
  run.name = row.ColumnText(1);
  run.status = row.ColumnText(2);
  run.submitted = row.ColumnInteger(3);
  // A NULL score tells a run without a playback result from one that scored 0; ColumnInteger reads
  // both as 0.
  run.played = !row.ColumnNull(4);
  run.score = row.ColumnInteger(4);
  run.level = row.ColumnInteger(5);
  run.frames = row.ColumnInteger(6);
  run.reason = row.ColumnText(7);
  return run;
}

// Keeps runs, queue and budgets over one connection. ClaimRun moves a run from queued to running;
// FinishRun makes it verified or rejected, while ReturnRun and ReturnClaims can queue it again.
// Single statements commit by themselves; writes that rest on an earlier read go through
// Transaction. Updates that end a claim test for status 'running', so a run already judged is left
// alone.
struct SqliteStore final : Store {
  sqlite3* db = nullptr;

  explicit SqliteStore(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      const std::string reason = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      throw std::runtime_error("cannot open the database " + file + ": " + reason);
    }
    // Set before the first statement, so that the wait of up to 10 seconds already covers the
    // migrations.
    sqlite3_busy_timeout(db, 10000);
    Run("PRAGMA journal_mode=WAL");
    Run("PRAGMA synchronous=FULL");
    Migrate();
  }
  ~SqliteStore() override { sqlite3_close(db); }

  void Run(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string reason = error != nullptr ? error : "unknown failure";
      sqlite3_free(error);
      throw std::runtime_error("sqlite: " + reason);
    }
  }

  void Migrate() {
    Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied BIGINT)");
    // The write lock comes before the applied versions are read, so of two processes starting
    // together the second waits, then finds the first one's migrations recorded.
    Run("BEGIN IMMEDIATE");
    try {
      std::set<int64_t> applied;
      {
        Statement versions(db, "SELECT version FROM schema_version");
        while (versions.Step()) applied.insert(versions.ColumnInteger(0));
      }
      // Each migration not yet applied, so that one numbered below another
      // already applied (made on another branch) still runs.
      for (const Migration& migration : BoardMigrations()) {
        if (applied.count(migration.version) != 0) continue;
        Run(migration.sql);
        Statement record(db,
                         "INSERT INTO schema_version (version, applied) VALUES "
                         "(?, CAST(strftime('%s','now') AS INTEGER) * 1000)");
        record.Integer(1, migration.version);
        record.Step();
      }
      Run("COMMIT");
    } catch (...) {
      Run("ROLLBACK");
      throw;
    }
  }

  void AddRun(const std::string& id, const std::string& name, const std::string& replay,
              int64_t submitted, const std::string& sender) override {
    Statement insert(db,
                     "INSERT INTO runs (id, name, status, submitted, replay, sender) VALUES (?, ?, "
                     "?, ?, ?, ?)");
    insert.Text(1, id);
    insert.Text(2, name);
    insert.Text(3, RunQueued);
    insert.Integer(4, submitted);
    insert.Blob(5, replay);
    insert.Text(6, sender);
    insert.Step();
  }

  std::optional<RunRecord> FindRun(const std::string& id) override {
    Statement select(db, (std::string("SELECT ") + RunColumns + " FROM runs WHERE id = ?").c_str());
    select.Text(1, id);
    if (!select.Step()) return std::nullopt;
    return ReadRun(select);
  }

  // Empty optional for an unknown id; a rejected run, whose bytes FinishRun clears, gives an empty
  // string instead.
  std::optional<std::string> FindReplay(const std::string& id) override {
    Statement select(db, "SELECT replay FROM runs WHERE id = ?");
    select.Text(1, id);
    if (!select.Step()) return std::nullopt;
    return select.ColumnBlob(0);
  }

  // Ties on score go to the earlier run, then the smaller id, so the order is fixed. SQLite takes
  // a negative limit as no limit.
  std::vector<RunRecord> BestRuns(int limit) override {
    Statement select(db, (std::string("SELECT ") + RunColumns + " FROM runs " + BestOfEachName +
                          " ORDER BY score DESC, submitted, id LIMIT ?")
                             .c_str());
    select.Integer(1, limit);
    std::vector<RunRecord> runs;
    while (select.Step()) runs.push_back(ReadRun(select));
    return runs;
  }

  // Runs body in one transaction that takes the write lock at once.
  template <typename Body>
  auto Transaction(Body body) {
    // Locking before body's first read keeps other connections from changing rows between that
    // read and the writes based on it. SQLite does not nest BEGIN, so body must not call
    // Transaction.
    Run("BEGIN IMMEDIATE");
    try {
      // Held until COMMIT succeeds; body must return a value, which is why callers with nothing to
      // hand back return 0.
      auto result = body();
      Run("COMMIT");
      return result;
    } catch (...) {
      // Called directly rather than through Run, whose exception would replace the one being
      // passed on.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  // Chooses and marks in one transaction, so two connections cannot claim the same queued run. The
  // subquery counts the running runs of the candidate's sender: if one sender has two running and
  // another none, the second sender's queued run goes first even when sent later.
  std::optional<ClaimedRun> ClaimRun(const std::string& instance, int64_t now,
                                     int64_t staleClaimsBefore) override {
    return Transaction([&] {
      std::optional<ClaimedRun> claimed;
      {
        Statement select(db,
                         "SELECT id, replay FROM runs q WHERE status = 'queued' OR "
                         "(status = 'running' AND claimed < ?) ORDER BY (SELECT COUNT(*) FROM "
                         "runs r WHERE r.status = 'running' AND r.sender = q.sender), "
                         "submitted, id LIMIT 1");
        select.Integer(1, staleClaimsBefore);
        if (select.Step()) claimed = ClaimedRun{select.ColumnText(0), select.ColumnBlob(1)};
      }
      if (claimed) {
        Statement claim(db,
                        "UPDATE runs SET status = 'running', claimed = ?, claimed_by = ? "
                        "WHERE id = ?");
        claim.Integer(1, now);
        claim.Text(2, instance);
        claim.Text(3, claimed->id);
        claim.Step();
      }
      return claimed;
    });
  }

  // Looks for a copy and writes the verdict in one transaction, so two copies finishing together
  // cannot both stay verified. The returned verdict may therefore differ from the argument.
  RunVerdict FinishRun(const std::string& id, const RunVerdict& verdict) override {
    RunVerdict written;
    Transaction([&] {
      written = verdict;
      if (verdict.verified) {
        // The run sent first keeps its place, whichever copy was played first.
        Statement same(db,
                       "SELECT other.id, (other.submitted, other.id) < (this.submitted, this.id) "
                       "FROM runs other, runs this WHERE this.id = ?4 AND "
                       "other.status = 'verified' AND other.seed = ?1 AND other.frames = ?2 AND "
                       "other.checksum = ?3 AND other.id <> ?4");
        same.Integer(1, verdict.seed);
        same.Integer(2, verdict.frames);
        same.Text(3, verdict.checksum);
        same.Text(4, id);
        if (same.Step()) {
          const std::string other = same.ColumnText(0);
          // Column 1 compares (submitted, id) pairs. With the other copy sent at 1000 and this one
          // at 2000 it is 1 and this run is rejected; with the other at 3000 it is 0 and the other
          // is demoted, losing its replay but keeping its score.
          if (same.ColumnInteger(1) != 0) {
            written.verified = false;
            written.reason = SameRunReason(other);
          } else {
            Statement demote(db,
                             "UPDATE runs SET status = ?, reason = ?, replay = X'' WHERE id = ?");
            demote.Text(1, RunRejected);
            demote.Text(2, SameRunReason(id));
            demote.Text(3, other);
            demote.Step();
          }
        }
      }
      Statement update(
          db,
          "UPDATE runs SET status = ?, seed = ?, score = ?, level = ?, frames = ?, "
          "checksum = ?, reason = ?, claimed = NULL, claimed_by = NULL, sender = NULL, "
          "replay = CASE WHEN ? THEN replay ELSE X'' END "
          "WHERE id = ? AND status = 'running'");
      update.Text(1, written.verified ? RunVerified : RunRejected);
      // Set to NULL first, then overwritten if the run was played; an unplayed run thus has a NULL
      // score, which ReadRun turns into played = false.
      for (int at : {2, 3, 4, 5, 6}) update.Null(at);
      if (written.played) {
        update.Integer(2, written.seed);
        update.Integer(3, written.score);
        update.Integer(4, written.level);
        update.Integer(5, written.frames);
        update.Text(6, written.checksum);
      }
      if (written.reason.empty()) {
        update.Null(7);
      } else {
        update.Text(7, written.reason);
      }
      update.Integer(8, written.verified ? 1 : 0);
      update.Text(9, id);
      update.Step();
      return 0;
    });
    return written;
  }

  // Both CASE tests see attempts as it was before this UPDATE. With maxAttempts 3, a run at 1
  // becomes 2 and is queued with no reason; a run at 2 becomes 3 and is unverified with the fault.
  void ReturnRun(const std::string& id, const std::string& fault, int maxAttempts) override {
    Statement update(db,
                     "UPDATE runs SET attempts = attempts + 1, claimed = NULL, claimed_by = NULL, "
                     "status = CASE WHEN attempts + 1 >= ? THEN 'unverified' ELSE 'queued' END, "
                     "reason = CASE WHEN attempts + 1 >= ? THEN ? ELSE NULL END "
                     "WHERE id = ? AND status = 'running'");
    update.Integer(1, maxAttempts);
    update.Integer(2, maxAttempts);
    update.Text(3, UnverifiedReason(fault));
    update.Text(4, id);
    update.Step();
  }

  // The ids are collected before any row is updated, so the SELECT does not walk rows that are
  // changing. Unlike ReturnRun, this leaves attempts alone.
  void ReturnClaims(const std::string& instance, const std::vector<std::string>& held) override {
    Transaction([&] {
      std::vector<std::string> claims;
      {
        Statement select(db, "SELECT id FROM runs WHERE status = 'running' AND claimed_by = ?");
        select.Text(1, instance);
        while (select.Step()) claims.push_back(select.ColumnText(0));
      }
      for (const std::string& id : claims) {
        if (std::find(held.begin(), held.end(), id) != held.end()) continue;
        Statement update(db,
                         "UPDATE runs SET status = 'queued', claimed = NULL, claimed_by = NULL "
                         "WHERE id = ? AND status = 'running'");
        update.Text(1, id);
        update.Step();
      }
      return 0;
    });
  }

  // Takes no account of who holds a claim or how old it is, so it would also requeue runs another
  // board is still playing.
  void RequeueRunning() override {
    Run("UPDATE runs SET status = 'queued', claimed = NULL, claimed_by = NULL "
        "WHERE status = 'running'");
  }

  int64_t RetryUnverified() override {
    Run("UPDATE runs SET status = 'queued', attempts = 0, reason = NULL "
        "WHERE status = 'unverified'");
    return sqlite3_changes64(db);
  }

  int64_t WaitingRuns() override {
    Statement count(db, "SELECT COUNT(*) FROM runs WHERE status IN ('queued', 'running')");
    return count.Step() ? count.ColumnInteger(0) : 0;
  }

  // The first insert of row 1 wins and later ones do nothing, so the value read back can differ
  // from madeNow; callers must use the one returned.
  std::string BudgetSecret(const std::string& madeNow) override {
    Statement make(db,
                   "INSERT INTO budget_secret (id, secret) VALUES (1, ?) ON CONFLICT DO NOTHING");
    make.Text(1, madeNow);
    make.Step();
    Statement secret(db, "SELECT secret FROM budget_secret WHERE id = 1");
    if (!secret.Step()) throw std::runtime_error("sqlite: the budgets' secret is missing");
    return secret.ColumnText(0);
  }

  // Each bucket refilled to ?8 (now), from ?5-?7 (the full buckets).
  static constexpr const char* RefilledRuns = "min(?5, runs + max(0, ?8 - updated) * ?5 / 60000.0)";
  // max(0, ...) keeps a clock that went back from draining the bucket. With ?6 at 360000, each
  // second adds 1000 * 360000 / 3600000 = 100 frames, up to the full 360000.
  static constexpr const char* RefilledFrames =
      "min(?6, frames + max(0, ?8 - updated) * ?6 / 3600000.0)";
  static constexpr const char* RefilledBytes =
      "min(?7, bytes + max(0, ?8 - updated) * ?7 / 3600000.0)";

  // A new sender starts with full buckets. One UPDATE then refills and takes, matching only when
  // all three buckets cover the cost, so a refusal changes no amounts. With 3 runs as full and 0.5
  // stored 10 seconds ago, the refill gives 0.5 + 10000 * 3 / 60000 = 1, enough for a cost of 1. A
  // cost above full is refused however long the sender waits.
  std::optional<BudgetAmounts> TakeBudget(const std::string& sender, const BudgetAmounts& cost,
                                          const BudgetAmounts& full) override {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // One binder serves all three statements: each names ?8, so SQLite accepts indexes 1 to 8 even
    // where a statement leaves some out.
    const auto bind = [&](Statement& statement) {
      statement.Text(1, sender);
      statement.Real(2, cost.runs);
      statement.Real(3, cost.frames);
      statement.Real(4, cost.bytes);
      statement.Real(5, full.runs);
      statement.Real(6, full.frames);
      statement.Real(7, full.bytes);
      statement.Integer(8, now);
    };
    return Transaction([&]() -> std::optional<BudgetAmounts> {
      Statement add(db,
                    "INSERT INTO budgets (sender, runs, frames, bytes, updated) "
                    "VALUES (?1, ?5, ?6, ?7, ?8) ON CONFLICT DO NOTHING");
      bind(add);
      add.Step();
      const std::string runs = RefilledRuns, frames = RefilledFrames, bytes = RefilledBytes;
      // now was read before waiting for the lock, so updated may already be later; max(updated,
      // ?8) keeps it from moving back and refilling the same time twice.
      Statement take(db, ("UPDATE budgets SET runs = " + runs + " - ?2, frames = " + frames +
                          " - ?3, bytes = " + bytes +
                          " - ?4, updated = max(updated, ?8) WHERE sender = ?1 AND " + runs +
                          " >= ?2 AND " + frames + " >= ?3 AND " + bytes + " >= ?4")
                             .c_str());
      bind(take);
      take.Step();
      if (sqlite3_changes64(db) == 1) return std::nullopt;
      Statement left(
          db, ("SELECT " + runs + ", " + frames + ", " + bytes + " FROM budgets WHERE sender = ?1")
                  .c_str());
      bind(left);
      if (!left.Step()) throw std::runtime_error("sqlite: a budget went missing");
      return BudgetAmounts{left.ColumnReal(0), left.ColumnReal(1), left.ColumnReal(2)};
    });
  }

  // 3600000 ms is the longest refill period, so a deleted row would have refilled completely
  // anyway, and TakeBudget adds a full one when the sender returns.
  void ForgetFullBudgets() override {
    Statement forget(db, "DELETE FROM budgets WHERE updated < ?");
    forget.Integer(1, std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                              .count() -
                          3600000);
    forget.Step();
  }
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& file) {
  return std::make_unique<SqliteStore>(file);
}
