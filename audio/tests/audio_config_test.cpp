/*
 * Checks how config.ini becomes two volumes, what is written when the file is missing, and how a
 * percentage becomes a kit level. The fixture's tests run in a temporary directory, because
 * ReadAudioConfig opens config.ini by relative name. Table cases cover files that exist, and the
 * player's-file set-ups at the end cover places where the default file may or may not be created.
 */
#include "audio/audio_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/audio_setup.h"
#include "testsupport/files.h"
#include "testsupport/players_file_setups.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;

class AudioConfigTest : public ::testing::Test {
 protected:
  static void WriteFile(const std::string& text) { testsupport::WriteFile("config.ini", text); }
  static std::string ReadFile() { return testsupport::FileText("config.ini"); }

  testsupport::TempWorkingDirectory directory;
};

// Compared as exact text, so it must change together with WriteDefaultAudioConfig.
const std::string DefaultConfigFile = "BGM_VOLUME=50\nSE_VOLUME=50\n";

struct VolumeCase {
  const char* name;
  std::string file;
  int bgmVolume;
  int seVolume;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const VolumeCase& c, std::ostream* out) { *out << c.name; }

class AudioConfigReadTest : public AudioConfigTest,
                            public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(AudioConfigReadTest, ReadsVolumesAndLeavesFileAlone) {
  WriteFile(GetParam().file);
  const AudioVolumes volumes = ReadAudioConfig();
  EXPECT_EQ(volumes.bgmVolume, GetParam().bgmVolume);
  EXPECT_EQ(volumes.seVolume, GetParam().seVolume);
  // Bad values are replaced only in the returned struct; a file holding 150 must still hold 150
  // afterwards.
  EXPECT_EQ(ReadFile(), GetParam().file);
}

// Values are taken by position and names are not compared, so SE_VOLUME=10 on the first line
// becomes the music volume. A failed read also stops the next one: after "abc" the 80 is never
// read, both volumes keep 255, and the range check turns both into 50. A number that is merely out
// of range does not stop the stream, and text after a number is skipped.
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
  // The volumes come from constants, not from reading back the new file, so they hold even if the
  // write fails.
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
  // Integer division drops the fraction: 50 x 255 / 100 is 127.5 and gives 127, and 99 gives 252
  // from 252.45.
  for (const auto& c : cases) {
    EXPECT_EQ(VolumeLevel(c.percent), c.level) << c.percent << "%";
  }
}

// ---- The default file, written as an ordinary user ----------------------------
//
// The defaults are written only where config.ini could not be opened, and then
// only where a plain write could go (see testsupport/players_file_setups.h).

class AudioConfigDefaultFile : public testsupport::PlayersFileTest {};

TEST_P(AudioConfigDefaultFile, WrittenOnlyWhereAPlainWriteCould) {
  // The callback gives 0 only when both volumes are 50, so the defaults are checked along with the
  // file, whichever set-up is in force.
  ExpectSavedOnlyWhereAPlainWriteCould("config.ini", DefaultConfigFile, [] {
    const AudioVolumes volumes = ReadAudioConfig();
    return volumes.bgmVolume == 50 && volumes.seVolume == 50 ? 0 : 1;
  });
}

// The set-ups are those in which config.ini is missing, since an existing file that opens is never
// rewritten.
INSTANTIATE_TEST_SUITE_P(PlayersFiles, AudioConfigDefaultFile,
                         ::testing::ValuesIn(testsupport::MissingSettingsFileSetUps("config.ini")),
                         testsupport::SetUpName);

}  // namespace
