/*
 * Picks the database by kind: postgresql starts a cluster, anything else gets a SQLite path in
 * folder.
 */
#include "board/tests/test_database.h"

namespace boardtest {

TestDatabase::TestDatabase(const std::string& kind) {
  if (kind == "postgresql") {
    cluster = std::make_unique<PostgresCluster>();
    url = cluster->Url();
  } else {
    url = "sqlite:" + (folder.path() / "board.sqlite").string();
  }
}

}  // namespace boardtest
