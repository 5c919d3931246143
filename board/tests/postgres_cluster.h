// A throwaway PostgreSQL cluster for one test: initdb and pg_ctl of Debian's
// postgresql in a temporary folder, listening only on a unix socket there,
// run as an ordinary user (PostgreSQL refuses root), stopped at the end.
//
// pg_ctl leaves the server running on its own, so a test killed part-way
// (a time-out, Ctrl+C) would leave it behind: a watchdog process in a session
// of its own waits on a pipe from the test, and when the pipe closes without
// the test's word that the server is stopped, it stops the server and removes
// the folder.
#pragma once

#include <sys/types.h>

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
  pid_t watchdog = -1;
  int toWatchdog = -1;  // the pipe's end the watchdog reads
};
}  // namespace boardtest
