/*
 * Picks the store from the prefix of the database string, refusing any other form, and holds the
 * SQL and wording that the stores share.
 */
#include "board/store.h"

#include <stdexcept>

bool SeveralBoardsMayShare(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Store> OpenStore(const std::string& database) {
  if (database.rfind("sqlite:", 0) == 0) return OpenSqliteStore(database.substr(7));
  if (SeveralBoardsMayShare(database)) return OpenPostgresStore(database);
  throw std::runtime_error("a database is sqlite:FILE or postgresql://...: " + database);
}

// A row stays when no verified run of its name beats it; the id settles equal score and time, so
// one row is left.
const char* const BestOfEachName =
    "WHERE status = 'verified' AND NOT EXISTS (SELECT 1 FROM runs AS better WHERE "
    "better.status = 'verified' AND better.name = runs.name AND (better.score > runs.score OR "
    "(better.score = runs.score AND (better.submitted < runs.submitted OR "
    "(better.submitted = runs.submitted AND better.id < runs.id)))))";

std::string SameRunReason(const std::string& firstId) { return "the same run as " + firstId; }

std::string UnverifiedReason(const std::string& fault) { return "could not be verified: " + fault; }
