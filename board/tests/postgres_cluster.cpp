#include "board/tests/postgres_cluster.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "testsupport/ordinary_user.h"

namespace fs = std::filesystem;

namespace boardtest {

namespace {

// The newest installed server's programs.
std::string PostgresBin() {
  std::string newest;
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", failed)) {
    const std::string bin = (entry.path() / "bin").string();
    if (fs::exists(bin + "/initdb") && bin > newest) newest = bin;
  }
  if (newest.empty()) throw std::runtime_error("no PostgreSQL server in /usr/lib/postgresql");
  return newest;
}

int RunQuietly(const std::string& command) {
  return testsupport::RunAsOrdinaryUser(
      [&command] { return std::system((command + " >/dev/null 2>&1").c_str()) == 0 ? 0 : 1; });
}

}  // namespace

PostgresCluster::PostgresCluster() : bin(PostgresBin()) {
  const std::string data = (folder.path() / "data").string();
  const std::string socket = folder.path().string();
  testsupport::GiveFolderToOrdinaryUser(folder.path());
  if (RunQuietly(bin + "/initdb -A trust -U board -D " + data) != 0)
    throw std::runtime_error("initdb failed in " + data);
  // No TCP at all: the socket in the folder is the only way in.
  const std::string options = "-c listen_addresses='' -k " + socket + " -c fsync=on";
  if (RunQuietly(bin + "/pg_ctl -w -t 30 -D " + data + " -o \"" + options + "\" -l " + socket +
                 "/log start") != 0)
    throw std::runtime_error("the PostgreSQL server did not start");
  started = true;
}

PostgresCluster::~PostgresCluster() {
  if (started)
    RunQuietly(bin + "/pg_ctl -w -m immediate -D " + (folder.path() / "data").string() + " stop");
}

std::string PostgresCluster::Url() const {
  return "postgresql://board@/postgres?host=" + folder.path().string();
}

}  // namespace boardtest
