// The database a board test runs against, named by the test's parameter:
// "sqlite", a file in a folder of the test's own, or "postgresql", a
// throwaway cluster. Both go with the test.
#pragma once

#include <memory>
#include <string>

#include "board/tests/postgres_cluster.h"
#include "testsupport/temp_directory.h"

namespace boardtest {

struct TestDatabase {
  explicit TestDatabase(const std::string& kind);

  testsupport::TempDirectory folder;
  std::unique_ptr<PostgresCluster> cluster;
  // For the board's --db: "sqlite:FILE" or "postgresql://...".
  std::string url;
};

}  // namespace boardtest
