/*
 * Runs SetupAudio on the headless kit and looks at the global handles it leaves. One test links
 * the game's sound folders into a temporary directory and sets up twice; the other leaves them out
 * so that the effect loads fail.
 */
#include "audio/audio_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/kit.h"
#include "testsupport/files.h"
#include "testsupport/headless_kit.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;

// Runs in an empty directory beside links to the game's sound folders.
class AudioSetupTest : public testsupport::HeadlessKitTest {
 protected:
  void LinkSoundFolders() {
    for (const char* folder : {"snd", "bgm"}) {
      ASSERT_TRUE(fs::exists(gameDirectory / folder)) << "the game's " << folder << " folder";
      fs::create_directory_symlink(gameDirectory / folder, folder);
    }
  }

  // Must be declared before the temporary directory: members are built in order, and this has to
  // record the game folder before the working directory changes.
  const fs::path gameDirectory = fs::current_path();
  testsupport::TempWorkingDirectory directory;
};

using testsupport::FileText;

TEST_F(AudioSetupTest, LoadsEverySoundAndTheMusicOnlyOnce) {
  LinkSoundFolders();
  SetupAudio();
  // The directory starts without a config.ini, so reading the volumes has written the defaults.
  EXPECT_EQ(FileText("config.ini"), "BGM_VOLUME=50\nSE_VOLUME=50\n");
  for (int handle : {shotSound, damageSound, itemSound, deathSound, hitSound, breakSound}) {
    EXPECT_NE(handle, -1);
  }
  const int music = musicTrack;
  ASSERT_NE(music, -1);

  const int firstShot = shotSound;
  SetupAudio();
  EXPECT_NE(shotSound, firstShot) << "the effects are loaded again";
  EXPECT_EQ(musicTrack, music) << "the music is not";
}

TEST_F(AudioSetupTest, MissingSoundFilesLeaveInvalidHandles) {
  SetupAudio();
  for (int handle : {shotSound, damageSound, itemSound, deathSound, hitSound, breakSound}) {
    // The music handle is left out because its one load per process may already have happened in
    // another test.
    EXPECT_EQ(handle, -1);
  }
  EXPECT_EQ(PlaySoundMem(shotSound, DX_PLAYTYPE_BACK, TRUE), -1);
}

}  // namespace
