// The board's runs in one SQLite file: write-ahead log, every commit synced,
// a busy wait instead of a failure while another connection writes.
#include <sqlite3.h>

#include <stdexcept>
#include <string>

#include "board/store.h"

namespace {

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
    sqlite3_bind_text(handle, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Blob(int at, const std::string& bytes) {
    sqlite3_bind_blob64(handle, at, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  }
  void Integer(int at, int64_t value) { sqlite3_bind_int64(handle, at, value); }
  void Null(int at) { sqlite3_bind_null(handle, at); }
  // True while a row is there.
  bool Step() {
    const int result = sqlite3_step(handle);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(sqlite3_db_handle(handle)));
  }
  std::string ColumnText(int at) {
    const auto* text = sqlite3_column_blob(handle, at);
    const int size = sqlite3_column_bytes(handle, at);
    return text == nullptr ? std::string() : std::string(static_cast<const char*>(text), size);
  }
  int64_t ColumnInteger(int at) { return sqlite3_column_int64(handle, at); }
  bool ColumnNull(int at) { return sqlite3_column_type(handle, at) == SQLITE_NULL; }
};

constexpr const char* RunColumns = "id, name, status, submitted, score, level, frames, reason";

RunRecord ReadRun(Statement& row) {
  RunRecord run;
  run.id = row.ColumnText(0);
  run.name = row.ColumnText(1);
  run.status = row.ColumnText(2);
  run.submitted = row.ColumnInteger(3);
  run.played = !row.ColumnNull(4);
  run.score = row.ColumnInteger(4);
  run.level = row.ColumnInteger(5);
  run.frames = row.ColumnInteger(6);
  run.reason = row.ColumnText(7);
  return run;
}

struct SqliteStore final : Store {
  sqlite3* db = nullptr;

  explicit SqliteStore(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      const std::string reason = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      throw std::runtime_error("cannot open the database " + file + ": " + reason);
    }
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
    Run("BEGIN IMMEDIATE");
    try {
      int current = 0;
      {
        Statement version(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
        if (version.Step()) current = static_cast<int>(version.ColumnInteger(0));
      }
      for (const Migration& migration : BoardMigrations()) {
        if (migration.version <= current) continue;
        Run(migration.sql);
        Statement applied(db,
                          "INSERT INTO schema_version (version, applied) VALUES "
                          "(?, CAST(strftime('%s','now') AS INTEGER) * 1000)");
        applied.Integer(1, migration.version);
        applied.Step();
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

  std::optional<std::string> FindReplay(const std::string& id) override {
    Statement select(db, "SELECT replay FROM runs WHERE id = ?");
    select.Text(1, id);
    if (!select.Step()) return std::nullopt;
    return select.ColumnText(0);
  }

  std::vector<RunRecord> BestRuns(int limit) override {
    Statement select(db, (std::string("SELECT ") + RunColumns +
                          " FROM runs WHERE status = 'verified' ORDER BY score DESC, submitted, id "
                          "LIMIT ?")
                             .c_str());
    select.Integer(1, limit);
    std::vector<RunRecord> runs;
    while (select.Step()) runs.push_back(ReadRun(select));
    return runs;
  }

  std::optional<ClaimedRun> ClaimRun(int64_t now, int64_t staleClaimsBefore) override {
    Run("BEGIN IMMEDIATE");
    try {
      std::optional<ClaimedRun> claimed;
      {
        Statement select(db,
                         "SELECT id, replay FROM runs q WHERE status = 'queued' OR "
                         "(status = 'running' AND claimed < ?) ORDER BY (SELECT COUNT(*) FROM "
                         "runs r WHERE r.status = 'running' AND r.sender = q.sender), "
                         "submitted, id LIMIT 1");
        select.Integer(1, staleClaimsBefore);
        if (select.Step()) claimed = ClaimedRun{select.ColumnText(0), select.ColumnText(1)};
      }
      if (claimed) {
        Statement claim(db, "UPDATE runs SET status = 'running', claimed = ? WHERE id = ?");
        claim.Integer(1, now);
        claim.Text(2, claimed->id);
        claim.Step();
      }
      Run("COMMIT");
      return claimed;
    } catch (...) {
      Run("ROLLBACK");
      throw;
    }
  }

  void FinishRun(const std::string& id, const RunVerdict& verdict) override {
    Statement update(db,
                     "UPDATE runs SET status = ?, score = ?, level = ?, frames = ?, reason = ?, "
                     "claimed = NULL WHERE id = ? AND status = 'running'");
    update.Text(1, verdict.verified ? RunVerified : RunRejected);
    for (int at : {2, 3, 4}) update.Null(at);
    if (verdict.played) {
      update.Integer(2, verdict.score);
      update.Integer(3, verdict.level);
      update.Integer(4, verdict.frames);
    }
    if (verdict.reason.empty()) {
      update.Null(5);
    } else {
      update.Text(5, verdict.reason);
    }
    update.Text(6, id);
    update.Step();
  }

  void RequeueRunning() override {
    Run("UPDATE runs SET status = 'queued', claimed = NULL WHERE status = 'running'");
  }
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& file) {
  return std::make_unique<SqliteStore>(file);
}
