// The new files of saves that crashed before their rename are removed by the
// next save of the same file, once the game that made them has ended; every
// other file stays, however much its name looks like one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/kit.h"
#include "testsupport/folder_snapshot.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A process number that no process has any more: a child that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A child that lives until the test kills it: another game still saving.
struct LiveProcess {
  LiveProcess() : pid(::fork()) {
    if (pid == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~LiveProcess() {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  LiveProcess(const LiveProcess&) = delete;
  LiveProcess& operator=(const LiveProcess&) = delete;
  pid_t pid;
};

TEST(SaveLeftovers, OnlyOurOwnNewFilesOfEndedGamesAreRemoved) {
  testsupport::TempWorkingDirectory directory;
  const std::string ended = std::to_string(EndedProcess());
  const LiveProcess live;
  const std::string alive = std::to_string(live.pid);
  WriteFile("score.ini", "1st=5\n");

  const std::string removed[] = {
      "score.ini." + ended + ".tmp",
      "score.ini." + ended + "-7.tmp",
  };
  const std::string kept[] = {
      "score.ini." + alive + ".tmp",  // a game still running may yet rename it
      "score.ini." + alive + "-2.tmp",   "score.ini." + ended + ".tmp.bak",
      "score.ini." + ended + ".TMP",     "score.ini.0" + ended + ".tmp",
      "score.ini.+" + ended + ".tmp",    "score.ini." + ended + "-.tmp",
      "score.ini." + ended + "-x.tmp",   "score.ini." + ended + "tmp",
      "score.ini" + ended + ".tmp",      "score.ini.." + ended + ".tmp",
      "key.ini." + ended + ".tmp",  // another file's
      "old-score.ini." + ended + ".tmp", "score.ini.99999999999999999999.tmp",
  };
  for (const std::string& name : removed) WriteFile(name, "half a save");
  for (const std::string& name : kept) WriteFile(name, "the player's own");
  // Not regular files, though named as ours.
  fs::create_directory("score.ini." + ended + "-1.tmp");
  WriteFile("elsewhere.txt", "kept");
  fs::create_symlink("elsewhere.txt", "score.ini." + ended + "-2.tmp");
  // Beside another file of the same name, not beside the one saved.
  fs::create_directory("backup");
  WriteFile("backup/score.ini." + ended + ".tmp", "half a save elsewhere");

  testsupport::FolderSnapshot expected = testsupport::SnapshotFolder(directory.path());
  ASSERT_EQ(SaveTextFile("score.ini", "1st=9\n"), 0);
  const testsupport::FolderSnapshot after = testsupport::SnapshotFolder(directory.path());

  for (const std::string& name : removed) expected.erase(name);
  expected["score.ini"].bytes = "1st=9\n";
  expected["score.ini"].inode = after.at("score.ini").inode;
  testsupport::ExpectSameFolder(after, expected);
}

}  // namespace
