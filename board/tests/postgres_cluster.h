// A throwaway PostgreSQL cluster for one test: initdb and pg_ctl of Debian's
// postgresql in a temporary folder, listening only on a unix socket there,
// run as an ordinary user (PostgreSQL refuses root), stopped at the end.
#pragma once

#include <string>

#include "testsupport/temp_directory.h"

namespace boardtest {

struct PostgresCluster {
  PostgresCluster();
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // "postgresql://..." for the board's --db.
  std::string Url() const;

  testsupport::TempDirectory folder;
  std::string bin;
  bool started = false;
};

}  // namespace boardtest
