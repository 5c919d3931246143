// A test that dies part-way (killed by a time-out, say) takes its throwaway
// PostgreSQL with it: the server stops and its folder goes.
#include "board/tests/postgres_cluster.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Running, and not merely a zombie waiting for its parent to collect it.
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name, state;
  return stat >> pidField >> name >> state && state != "Z";
}

TEST(PostgresCluster, StopsAndIsRemovedWhenTheTestIsKilled) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    // The test: makes its cluster, says where and which its watchdog is, and
    // waits to be killed.
    close(ends[0]);
    const boardtest::PostgresCluster cluster;
    const std::string said =
        cluster.folder.path().string() + " " + std::to_string(cluster.watchdog) + "\n";
    (void)!write(ends[1], said.data(), said.size());
    while (true) pause();
  }
  close(ends[1]);
  std::string said;
  char c = 0;
  while (read(ends[0], &c, 1) == 1 && c != '\n') said += c;
  close(ends[0]);
  std::string folder;
  pid_t watchdog = 0;
  std::istringstream(said) >> folder >> watchdog;
  ASSERT_GT(watchdog, 0) << "the cluster did not start";
  pid_t server = 0;
  std::ifstream(folder + "/data/postmaster.pid") >> server;
  ASSERT_GT(server, 0);
  ASSERT_TRUE(Running(server));

  // A descriptor that becomes readable when the watchdog ends (it is not our child).
  const int watchdogEnds = static_cast<int>(syscall(SYS_pidfd_open, watchdog, 0));
  ASSERT_GE(watchdogEnds, 0);
  kill(test, SIGKILL);
  waitpid(test, nullptr, 0);

  // The watchdog stops the server (pg_ctl waits for that), removes the folder
  // and ends.
  pollfd ended{watchdogEnds, POLLIN, 0};
  EXPECT_EQ(poll(&ended, 1, 60000), 1) << "the watchdog did not end within a minute";
  close(watchdogEnds);
  EXPECT_FALSE(Running(server)) << "the server " << server << " still runs";
  EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " is still there";
}

}  // namespace
