/*
 * Checks that a save changes the player's folder just where the set-up expects it. A row prepares
 * the folder; the shared test body then sets owners and permissions, takes a snapshot, runs play
 * in a child process as the ordinary user, and compares a second snapshot with the predicted one.
 */
#include "testsupport/players_file_setups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testsupport/folder_snapshot.h"
#include "testsupport/ordinary_user.h"

namespace testsupport {

namespace fs = std::filesystem;

void PrintTo(const PlayersFileSetUp& row, std::ostream* out) { *out << row.name; }

std::string SetUpName(const ::testing::TestParamInfo<PlayersFileSetUp>& info) {
  return info.param.name;
}

std::vector<PlayersFileSetUp> MissingSettingsFileSetUps(const std::string& file) {
  // The lambdas copy file, as they run after this function has returned.
  return {
      // Cannot be read, so it may hold settings the game never saw.
      {"WriteOnlyFileIsLeftAlone",
       [file] {
         // The temporary stream closes at the end of this statement, before the permissions
         // change.
         std::ofstream(file) << "players own settings\n";
         fs::permissions(file, fs::perms(0200));
       },
       ""},
      // A named pipe is not waited on: the defaults, and the pipe stays.
      {"NamedPipeIsNotWaitedOn", [file] { ::mkfifo(file.c_str(), 0644); }, ""},
      // A link into a synced folder whose file is not made yet: made there.
      {"LinkToAFileNotMadeYet",
       [file] {
         fs::create_directory("synced");
         fs::create_symlink("synced/" + file, file);
       },
       "synced/" + file},
  };
}

void PlayersFileTest::ExpectSavedOnlyWhereAPlainWriteCould(const std::string& file,
                                                           const std::string& text,
                                                           const std::function<int()>& play) {
  const PlayersFileSetUp& row = GetParam();
  const SetUpConditions& when = row.when;
  if (when.someoneElsesFile && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to someone else; CI runs as root";
  }
  row.prepare();
  GiveFolderToOrdinaryUser(directory.path());
  // Must follow the hand-over above, which would otherwise give this file to the ordinary user
  // again.
  if (when.someoneElsesFile) ::lchown(file.c_str(), 0, 0);
  if (when.readOnlyFolder) fs::permissions(directory.path(), fs::perms(0555));
  const FolderSnapshot before = SnapshotFolder(directory.path());

  // The umask and the size limit end with the child; what play did in memory reaches the test only
  // through the returned code.
  const int result = RunAsOrdinaryUser([&] {
    ::umask(022);
    if (when.fileSizeLimit > 0) LimitFileSize(when.fileSizeLimit);
    return play();
  });
  // A snapshot leaves out the folder's own mode, so opening it up again does not show as a change.
  fs::permissions(directory.path(), fs::perms::owner_all);
  EXPECT_EQ(result, 0) << "what the game did in memory";

  const FolderSnapshot after = SnapshotFolder(directory.path());
  ExpectSameFolder(after, row.savedIn.empty()
                              ? before
                              : SavedIn(before, after, row.savedIn, text, when.inPlace));
}

}  // namespace testsupport
