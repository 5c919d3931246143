/*
 * Gives each test an empty playfield by resetting the game's global handles, lists and pointers
 * before and after it. SetUp points the globals at the fixture's own members and loads a generated
 * tone; PlaysOf lends that tone to one sound handle to count its plays, and SpawnTestEnemy adds
 * enemies through the game's own list.
 */
#include "testsupport/play_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/audio_setup.h"
#include "effects/explosions.h"
#include "effects/power_items.h"
#include "enemies/enemy_drawing.h"
#include "kit/kit.h"
#include "kit/kit_control.h"
#include "kit/sound/sound_internal.h"
#include "player/player_assets.h"
#include "player/shots.h"
#include "rules/damage.h"
#include "testsupport/temp_directory.h"

namespace testsupport {

namespace {

void PutLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A tenth of a second of a quiet 16-bit mono tone, written into folder.
std::filesystem::path WriteTestWave(const std::filesystem::path& folder) {
  std::filesystem::path path = folder / "tone.wav";
  const uint32_t sampleRate = 22050;
  const uint32_t samples = sampleRate / 10;
  // 2205 samples of two bytes make 4410 data bytes, so the RIFF size below is 4446.
  const uint32_t dataBytes = samples * 2;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write("RIFF", 4);
  PutLittleEndian(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLittleEndian(out, 16, 4);
  PutLittleEndian(out, 1, 2);  // PCM
  PutLittleEndian(out, 1, 2);  // mono
  PutLittleEndian(out, sampleRate, 4);
  PutLittleEndian(out, sampleRate * 2, 4);
  PutLittleEndian(out, 2, 2);
  PutLittleEndian(out, 16, 2);
  out.write("data", 4);
  PutLittleEndian(out, dataBytes, 4);
  // A square wave of 25 samples up and 25 down, 441 Hz at this rate. -800 converts to unsigned,
  // and its low two bytes, E0 FC, are the 16-bit value.
  for (uint32_t i = 0; i < samples; ++i) PutLittleEndian(out, (i % 50 < 25) ? 800 : -800, 2);
  // The stream closes on return, so the file is complete before the caller loads it.
  return path;
}

void ResetHandles() {
  for (int32_t* sound :
       {&shotSound, &damageSound, &itemSound, &deathSound, &hitSound, &breakSound}) {
    *sound = -1;
  }
  for (int32_t& image : enemyImages) image = -1;
  for (int32_t& frame : explosionFrames) frame = -1;
  shotImage = -1;
  powerItemImage = -1;
  shipImage = -1;
  shipModel = -1;
  shipModelHalf = -1;
  gameOverImage = -1;
}

void ClearLists() {
  enemyList.clear();
  shotList.clear();
  explosionList.clear();
  powerItemList.clear();
}

}  // namespace

void PlayFixture::SetUp() {
  // The kit comes first, since a restart in there would invalidate a tone loaded earlier.
  HeadlessKitTest::SetUp();
  ResetHandles();
  ClearLists();
  score = 0;
  controls = ControlState{};
  ship = InitialShip();
  progress = Progress{1, 0};
  controlState = &controls;
  playerShip = &ship;
  gameProgress = &progress;

  // Tests run in parallel processes: each writes its tone in a folder of its own.
  const TempDirectory folder;
  testSound = LoadSoundMem(WriteTestWave(folder.path()).string().c_str());
  ASSERT_NE(testSound, -1) << "the test tone did not load";
}

void PlayFixture::TearDown() {
  ClearLists();
  ResetHandles();
  // These point into the fixture, which is destroyed after the test, so they must not outlive it.
  controlState = nullptr;
  playerShip = nullptr;
  gameProgress = nullptr;
}

int64_t PlayFixture::PlaysOf(int32_t& sound, const std::function<void()>& action) {
  sound = testSound;
  const int64_t before = kit::detail::SoundPlayCount();
  action();
  const int64_t after = kit::detail::SoundPlayCount();
  sound = -1;
  return after - before;
}

Enemy& SpawnTestEnemy(int32_t kind, double x, double y, int32_t hp) {
  SpawnEnemy(kind, x, y, 0.0);
  // Relies on SpawnEnemy appending to the list; the reference holds only while the enemy stays in
  // it.
  Enemy& enemy = *enemyList.back();
  enemy.hp = hp;
  return enemy;
}

}  // namespace testsupport
