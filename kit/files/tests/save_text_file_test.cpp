// Saving a player's file the ways players set their files up, each save made
// as an ordinary user (see testsupport/ordinary_user.h): what is saved, where,
// and that nothing else in the folders changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "kit/kit.h"
#include "testsupport/folder_snapshot.h"
#include "testsupport/ordinary_user.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FolderSnapshot;

// The old text has line ends the save never writes, so a rewrite shows; the
// new text is the longer, so a write over the old one must grow the file.
const std::string OldText = "MUSIC=80\r\nEFFECTS=20\r\n";
const std::string NewText = "MUSIC=50\nEFFECTS=50\nwritten by the save\n";

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

constexpr int Crashed = -SIGXFSZ;

// What else holds for a case; most need none of it.
struct SaveConditions {
  bool inPlace = false;  // the file keeps its inode
  bool readOnlyFolder = false;
  bool someoneElsesFile = false;  // savedIn stays root's
  off_t fileSizeLimit = 0;        // none when 0
  bool crashAtLimit = false;
  bool longName = false;  // the file is renamed to a name of 250 characters
};

struct SaveCase {
  const char* name;
  // Run in the test's folder as the test's own user; then every entry is
  // given to the player.
  std::function<void()> prepare;
  const char* savedIn;  // the file that takes the text, "" for none in the folder
  int result;           // what SaveTextFile returns, or Crashed
  SaveConditions when = {};
};

const char* const SavePath = "game/settings.ini";

void OldFile(const char* path, mode_t mode = 0644) {
  WriteFile(path, OldText);
  fs::permissions(path, fs::perms(mode));
}

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

const SaveCase SaveCases[] = {
    {"NoFileYet", [] {}, "game/settings.ini", 0},
    {"LongerOldFileIsReplacedWhole", [] { WriteFile(SavePath, OldText + OldText + OldText); },
     "game/settings.ini", 0},
    {"PrivateFileKeepsItsMode", [] { OldFile(SavePath, 0600); }, "game/settings.ini", 0},
    {"OddModeIsKept", [] { OldFile(SavePath, 0604); }, "game/settings.ini", 0},
    {"ReadOnlyFileIsLeftAlone", [] { OldFile(SavePath, 0444); }, "", -1},
    {"UnreadableFileIsLeftAlone", [] { OldFile(SavePath, 0000); }, "", -1},
    {"WriteOnlyFileIsLeftAlone", [] { OldFile(SavePath, 0200); }, "", -1},
    {"WritableFileInAReadOnlyFolderIsWrittenInPlace",
     [] { OldFile(SavePath); },
     "game/settings.ini",
     0,
     {.inPlace = true, .readOnlyFolder = true}},
    {"NoFileInAReadOnlyFolderMakesNothing", [] {}, "", -1, {.readOnlyFolder = true}},
    {"RelativeLinkToAnotherFolder",
     [] {
       OldFile("synced/settings.ini");
       fs::create_symlink("../synced/settings.ini", SavePath);
     },
     "synced/settings.ini", 0},
    {"ChainOfLinks",
     [] {
       OldFile("synced/settings.ini");
       fs::create_symlink(fs::absolute("synced/settings.ini"), "game/second-link.ini");
       fs::create_symlink("second-link.ini", SavePath);
     },
     "synced/settings.ini", 0},
    {"LinkToAFileNotMadeYet", [] { fs::create_symlink("../synced/settings.ini", SavePath); },
     "synced/settings.ini", 0},
    {"LinkLoopMakesNothing",
     [] {
       fs::create_symlink("other.ini", SavePath);
       fs::create_symlink("settings.ini", "game/other.ini");
     },
     "", -1},
    {"LinkToTheNullDevice", [] { fs::create_symlink("/dev/null", SavePath); }, "", 0},
    {"LinkedFileInAReadOnlyFolderIsWrittenInPlace",
     [] {
       OldFile("synced/settings.ini");
       fs::create_symlink("../synced/settings.ini", SavePath);
       fs::permissions("synced", fs::perms(0555));
     },
     "synced/settings.ini",
     0,
     {.inPlace = true}},
    {"HardLinkedFileIsWrittenThrough",
     [] {
       OldFile(SavePath);
       fs::create_hard_link(SavePath, "synced/backup.ini");
     },
     "game/settings.ini",
     0,
     {.inPlace = true}},
    {"SomeoneElsesWritableFileIsWrittenInPlace",
     [] { OldFile(SavePath, 0666); },
     "game/settings.ini",
     0,
     {.inPlace = true, .someoneElsesFile = true}},
    {"DirectoryInTheWayIsLeftAlone", [] { fs::create_directory(SavePath); }, "", -1},
    // The folder could take a new file, but not one named after this long a
    // name: that is no reason to give up the safety of a new file.
    {"NoNewFileForAnotherReasonMeansNoSave", [] { OldFile(SavePath); }, "", -1, {.longName = true}},
    {"FullDiskLeavesTheOldFile", [] { OldFile(SavePath); }, "", -1, {.fileSizeLimit = 8}},
    {"FullDiskInPlaceLeavesTheOldFile",
     [] { OldFile(SavePath); },
     "",
     -1,
     {.readOnlyFolder = true, .fileSizeLimit = static_cast<off_t>(OldText.size())}},
    {"CrashMidSaveLeavesTheOldFile",
     [] { OldFile(SavePath); },
     "",
     Crashed,
     {.fileSizeLimit = 8, .crashAtLimit = true}},
};

// A name one short of the longest a folder takes.
std::string LongName() { return "game/" + std::string(250, 'n'); }

class SaveTextFileTest : public ::testing::TestWithParam<SaveCase> {
 protected:
  testsupport::TempWorkingDirectory directory;
};

TEST_P(SaveTextFileTest, SavesOnlyWhatIsTheGamesToSave) {
  const SaveCase& c = GetParam();
  const SaveConditions& when = c.when;
  if (when.someoneElsesFile && ::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to someone else; CI runs as root";
  }
  const std::string path = when.longName ? LongName() : SavePath;
  fs::create_directory("game");
  fs::create_directory("synced");
  c.prepare();
  if (when.longName) fs::rename(SavePath, path);
  testsupport::GiveFolderToOrdinaryUser(directory.path());
  if (when.someoneElsesFile) ::lchown(c.savedIn, 0, 0);
  if (when.readOnlyFolder) fs::permissions("game", fs::perms(0555));
  const FolderSnapshot before = testsupport::SnapshotFolder(directory.path());

  const int result = testsupport::RunAsOrdinaryUser([&] {
    ::umask(022);
    if (when.fileSizeLimit > 0) testsupport::LimitFileSize(when.fileSizeLimit, when.crashAtLimit);
    return SaveTextFile(path.c_str(), NewText) == 0 ? 0 : 1;
  });
  fs::permissions("game", fs::perms(0755));
  fs::permissions("synced", fs::perms(0755));

  EXPECT_EQ(result, c.result == Crashed ? Crashed : c.result == 0 ? 0 : 1);
  FolderSnapshot after = testsupport::SnapshotFolder(directory.path());
  FolderSnapshot expected = before;
  for (const char* folder : {"game", "synced"}) expected[folder].mode = 0755;
  if (c.result == Crashed) {
    // The crash left its unfinished new file beside the old one, cut short.
    for (auto it = after.begin(); it != after.end();) {
      const bool leftover = it->first.starts_with("game/settings.ini.") &&
                            it->first.ends_with(".tmp") &&
                            it->second.bytes.size() <= static_cast<size_t>(when.fileSizeLimit);
      it = leftover ? after.erase(it) : std::next(it);
    }
  }
  const std::string savedIn = c.savedIn;
  if (!savedIn.empty())
    expected = testsupport::SavedIn(expected, after, savedIn, NewText, when.inPlace);
  testsupport::ExpectSameFolder(after, expected);
  if (!when.inPlace && !savedIn.empty() && before.count(savedIn) != 0) {
    EXPECT_NE(after[savedIn].inode, before.at(savedIn).inode) << "not saved through a new file";
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

INSTANTIATE_TEST_SUITE_P(PlayersFiles, SaveTextFileTest, ::testing::ValuesIn(SaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                           return std::string(info.param.name);
                         });

// The first names a save would take are leftovers of an earlier game that
// crashed mid-save under the same process number: they are not its to open.
TEST(SaveTextFile, LeftoversUnderThisProcessNameAreLeftAlone) {
  testsupport::TempWorkingDirectory directory;
  WriteFile("settings.ini", OldText);
  const std::string stem = "settings.ini." + std::to_string(::getpid());
  WriteFile(stem + ".tmp", "half a file");
  fs::create_directory(stem + "-1.tmp");
  fs::create_symlink("/dev/full", stem + "-2.tmp");
  FolderSnapshot expected = testsupport::SnapshotFolder(directory.path());

  EXPECT_EQ(SaveTextFile("settings.ini", NewText), 0);
  FolderSnapshot after = testsupport::SnapshotFolder(directory.path());
  expected["settings.ini"].bytes = NewText;
  expected["settings.ini"].inode = after["settings.ini"].inode;
  testsupport::ExpectSameFolder(after, expected);
}

// Two games saving one file at once: every save of each lands whole, and
// the file ends as one of the two texts, never a mixture.
TEST(SaveTextFile, TwoGamesSavingAtOnceNeverMixTheirTexts) {
  testsupport::TempWorkingDirectory directory;
  const std::string first(600, 'a');
  const std::string second = std::string(300, 'b') + "\n";
  constexpr int Saves = 60;
  auto saveRepeatedly = [](const std::string& text) {
    int failed = 0;
    for (int i = 0; i < Saves; ++i) failed += SaveTextFile("settings.ini", text) == 0 ? 0 : 1;
    return failed;
  };
  const pid_t other = ::fork();
  if (other == 0) ::_exit(saveRepeatedly(second));
  const int failedHere = saveRepeatedly(first);
  int status = 0;
  ::waitpid(other, &status, 0);
  EXPECT_EQ(failedHere, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const FolderSnapshot after = testsupport::SnapshotFolder(directory.path());
  ASSERT_EQ(after.size(), 1u) << "only the file itself, no new file left behind";
  const std::string& saved = after.begin()->second.bytes;
  EXPECT_TRUE(saved == first || saved == second) << saved;
}

}  // namespace
