// The board's runs in PostgreSQL, through libpqxx. Several boards may share
// one database: a claim takes a queued run no other transaction has locked.
#include <pqxx/pqxx>
#include <stdexcept>
#include <string>

#include "board/store.h"

namespace {

constexpr const char* RunColumns = "id, name, status, submitted, score, level, frames, reason";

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

struct PostgresStore final : Store {
  pqxx::connection connection;

  explicit PostgresStore(const std::string& url) : connection(url) { Migrate(); }

  void Migrate() {
    pqxx::work work(connection);
    // One board migrates at a time; the others wait here.
    work.exec("SELECT pg_advisory_xact_lock(7022061)");
    work.exec(
        "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied BIGINT)");
    const int current =
        work.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0][0].as<int>();
    for (const Migration& migration : BoardMigrations()) {
      if (migration.version <= current) continue;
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

  std::optional<std::string> FindReplay(const std::string& id) override {
    pqxx::read_transaction work(connection);
    const pqxx::result rows = work.exec_params("SELECT replay FROM runs WHERE id = $1", id);
    if (rows.empty()) return std::nullopt;
    return Bytes(rows[0][0]);
  }

  std::vector<RunRecord> BestRuns(int limit) override {
    pqxx::read_transaction work(connection);
    const pqxx::result rows = work.exec_params(
        std::string("SELECT ") + RunColumns +
            " FROM runs WHERE status = 'verified' ORDER BY score DESC, submitted, id LIMIT $1",
        limit);
    std::vector<RunRecord> runs;
    for (const auto& row : rows) runs.push_back(ReadRun(row));
    return runs;
  }

  std::optional<ClaimedRun> ClaimRun(int64_t now, int64_t staleClaimsBefore) override {
    pqxx::work work(connection);
    const pqxx::result rows = work.exec_params(
        "UPDATE runs SET status = 'running', claimed = $1 WHERE id = ("
        "SELECT id FROM runs q WHERE status = 'queued' OR (status = 'running' AND claimed < $2) "
        "ORDER BY (SELECT COUNT(*) FROM runs r WHERE r.status = 'running' AND r.sender = "
        "q.sender), submitted, id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, replay",
        now, staleClaimsBefore);
    work.commit();
    if (rows.empty()) return std::nullopt;
    return ClaimedRun{rows[0][0].as<std::string>(), Bytes(rows[0][1])};
  }

  void FinishRun(const std::string& id, const RunVerdict& verdict) override {
    pqxx::work work(connection);
    const char* status = verdict.verified ? RunVerified : RunRejected;
    if (verdict.played) {
      work.exec_params(
          "UPDATE runs SET status = $1, score = $2, level = $3, frames = $4, "
          "reason = NULLIF($5, ''), claimed = NULL WHERE id = $6 AND status = 'running'",
          status, verdict.score, verdict.level, verdict.frames, verdict.reason, id);
    } else {
      work.exec_params(
          "UPDATE runs SET status = $1, score = NULL, level = NULL, frames = NULL, "
          "reason = NULLIF($2, ''), claimed = NULL WHERE id = $3 AND status = 'running'",
          status, verdict.reason, id);
    }
    work.commit();
  }

  void RequeueRunning() override {
    pqxx::work work(connection);
    work.exec("UPDATE runs SET status = 'queued', claimed = NULL WHERE status = 'running'");
    work.commit();
  }
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url) {
  try {
    return std::make_unique<PostgresStore>(url);
  } catch (const pqxx::failure& failed) {
    throw std::runtime_error(std::string("postgresql: ") + failed.what());
  }
}
