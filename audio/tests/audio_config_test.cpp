#include "audio/audio_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "audio/audio_setup.h"
#include "testsupport/files.h"
#include "testsupport/folder_snapshot.h"
#include "testsupport/ordinary_user.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;

class AudioConfigTest : public ::testing::Test {
 protected:
  static void WriteFile(const std::string& text) { testsupport::WriteFile("config.ini", text); }
  static std::string ReadFile() { return testsupport::FileText("config.ini"); }

  testsupport::TempWorkingDirectory directory;
};

const std::string DefaultConfigFile = "BGM_VOLUME=50\nSE_VOLUME=50\n";

struct VolumeCase {
  const char* name;
  std::string file;
  int bgmVolume;
  int seVolume;
};

void PrintTo(const VolumeCase& c, std::ostream* out) { *out << c.name; }

class AudioConfigReadTest : public AudioConfigTest,
                            public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AudioConfigReadTest, ReadsVolumesAndLeavesFileAlone) {
  WriteFile(GetParam().file);
  const AudioVolumes volumes = ReadAudioConfig();
  EXPECT_EQ(volumes.bgmVolume, GetParam().bgmVolume);
  EXPECT_EQ(volumes.seVolume, GetParam().seVolume);
  EXPECT_EQ(ReadFile(), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioConfigReadTest,
    ::testing::Values(
        VolumeCase{"Defaults", "BGM_VOLUME=50\nSE_VOLUME=50\n", 50, 50},
        VolumeCase{"FullAndSilent", "BGM_VOLUME=100\nSE_VOLUME=0\n", 100, 0},
        VolumeCase{"OnlyOrderCounts", "SE_VOLUME=10\nBGM_VOLUME=90\n", 10, 90},
        VolumeCase{"UnreadableFirstFailsBoth", "BGM_VOLUME=abc\nSE_VOLUME=80\n", 50, 50},
        VolumeCase{"UnreadableSecond", "BGM_VOLUME=30\nSE_VOLUME=x\n", 30, 50},
        VolumeCase{"OutOfRange", "BGM_VOLUME=150\nSE_VOLUME=-5\n", 50, 50},
        VolumeCase{"Edges", "BGM_VOLUME=0\nSE_VOLUME=100\n", 0, 100},
        VolumeCase{"JustOutside", "BGM_VOLUME=101\nSE_VOLUME=-1\n", 50, 50},
        VolumeCase{"Overflow", "BGM_VOLUME=99999999999\nSE_VOLUME=20\n", 50, 50},
        VolumeCase{"TrailingText", "BGM_VOLUME=70%\nSE_VOLUME= 40 dB\n", 70, 40},
        VolumeCase{"OnlyOneValue", "BGM_VOLUME=20\n", 20, 50},
        VolumeCase{"NoEqualsSign", "BGM_VOLUME 20\nSE_VOLUME 30\n", 50, 50},
        VolumeCase{"EmptyFile", "", 50, 50},
        VolumeCase{"NameTooLong", std::string(100, 'N') + "=20\nSE_VOLUME=30\n", 50, 50}),
    [](const ::testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

TEST_F(AudioConfigTest, MissingFileGivesDefaultsAndWritesTheDefaultFile) {
  const AudioVolumes volumes = ReadAudioConfig();
  EXPECT_EQ(volumes.bgmVolume, 50);
  EXPECT_EQ(volumes.seVolume, 50);
  EXPECT_EQ(ReadFile(), DefaultConfigFile);
}

TEST_F(AudioConfigTest, UnwritableDirectoryKeepsDefaults) {
  // Nothing can be created in /proc, not even by root.
  fs::current_path("/proc");
  const AudioVolumes volumes = ReadAudioConfig();
  EXPECT_EQ(volumes.bgmVolume, 50);
  EXPECT_EQ(volumes.seVolume, 50);
  EXPECT_FALSE(fs::exists("/proc/config.ini"));
}

TEST(VolumeLevelTest, PercentOnTheKitScaleTruncates) {
  const struct {
    int percent;
    int level;
  } cases[] = {{0, 0}, {1, 2}, {50, 127}, {75, 191}, {99, 252}, {100, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(VolumeLevel(c.percent), c.level) << c.percent << "%";
  }
}

// ---- The default file, written as an ordinary user ----------------------------
//
// The defaults are written only where config.ini could not be opened, and then
// only where a plain write could go (see testsupport/ordinary_user.h).

struct DefaultWriteCase {
  const char* name;
  std::function<void()> prepare;  // then everything is given to the player
  const char* savedIn;            // where the defaults land, "" for nowhere
};

void PrintTo(const DefaultWriteCase& c, std::ostream* out) { *out << c.name; }

const DefaultWriteCase DefaultWriteCases[] = {
    // Cannot be read, so it may hold settings the game never saw.
    {"WriteOnlyFileIsLeftAlone",
     [] {
       std::ofstream("config.ini") << "players own settings\n";
       fs::permissions("config.ini", fs::perms(0200));
     },
     ""},
    // A named pipe is not waited on: the defaults, and the pipe stays.
    {"NamedPipeIsNotWaitedOn", [] { ::mkfifo("config.ini", 0644); }, ""},
    // A link into a synced folder whose file is not made yet: made there.
    {"LinkToAFileNotMadeYet",
     [] {
       fs::create_directory("synced");
       fs::create_symlink("synced/config.ini", "config.ini");
     },
     "synced/config.ini"},
};

class AudioConfigDefaultFile : public ::testing::TestWithParam<DefaultWriteCase> {
 protected:
  testsupport::TempWorkingDirectory directory;
};

TEST_P(AudioConfigDefaultFile, WrittenOnlyWhereAPlainWriteCould) {
  const DefaultWriteCase& c = GetParam();
  c.prepare();
  testsupport::GiveFolderToOrdinaryUser(directory.path());
  const testsupport::FolderSnapshot before = testsupport::SnapshotFolder(directory.path());
  const int result = testsupport::RunAsOrdinaryUser([] {
    ::umask(022);
    const AudioVolumes volumes = ReadAudioConfig();
    return volumes.bgmVolume == 50 && volumes.seVolume == 50 ? 0 : 1;
  });
  EXPECT_EQ(result, 0) << "the defaults are used";
  const testsupport::FolderSnapshot after = testsupport::SnapshotFolder(directory.path());
  const std::string savedIn = c.savedIn;
  testsupport::ExpectSameFolder(
      after, savedIn.empty()
                 ? before
                 : testsupport::SavedIn(before, after, savedIn, DefaultConfigFile, false));
}

INSTANTIATE_TEST_SUITE_P(PlayersFiles, AudioConfigDefaultFile,
                         ::testing::ValuesIn(DefaultWriteCases),
                         [](const ::testing::TestParamInfo<DefaultWriteCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
