/*
 * Loads the effects and the music through the kit and gives them the volumes of config.ini,
 * converted from percent to kit levels. SetupAudio fills the shared handles and starts the music;
 * ApplyAudioVolumes later reads the file again and sends new levels to those same handles, so it
 * has an effect only on sounds already loaded.
 */
#include "audio/audio_setup.h"

#include "audio/audio_config.h"
#include "kit/kit.h"

// A handle of -1 means that no sound is loaded, which is also what a failed load leaves here.
int32_t shotSound = -1;
int32_t damageSound = -1;
int32_t itemSound = -1;
int32_t deathSound = -1;
int32_t hitSound = -1;
int32_t breakSound = -1;
int32_t musicTrack = -1;

namespace {

constexpr int PlayBuffers = 3;

int LoadSound(const char* path) { return LoadSoundMem(path, PlayBuffers, -1); }

}  // namespace

void LoadSoundEffects(int seLevel) {
  shotSound = LoadSound("snd\\shot.wav");
  damageSound = LoadSound("snd\\damage.wav");
  itemSound = LoadSound("snd\\item.wav");
  deathSound = LoadSound("snd\\death.wav");
  ChangeVolumeSoundMem(seLevel, damageSound);
  ChangeVolumeSoundMem(seLevel, shotSound);
  ChangeVolumeSoundMem(seLevel, itemSound);
  ChangeVolumeSoundMem(seLevel, deathSound);
}

void ApplyAudioVolumes() {
  const AudioVolumes volumes = ReadAudioConfig();
  const int seLevel = VolumeLevel(volumes.seVolume);
  for (const int32_t sound :
       {shotSound, damageSound, itemSound, deathSound, hitSound, breakSound}) {
    ChangeVolumeSoundMem(seLevel, sound);
  }
  ChangeVolumeSoundMem(VolumeLevel(volumes.bgmVolume), musicTrack);
}

void SetupAudio() {
  const AudioVolumes volumes = ReadAudioConfig();
  const int seLevel = VolumeLevel(volumes.seVolume);
  const int bgmLevel = VolumeLevel(volumes.bgmVolume);

  LoadSoundEffects(seLevel);
  hitSound = LoadSound("snd\\hit.wav");
  breakSound = LoadSound("snd\\break.wav");
  ChangeVolumeSoundMem(seLevel, hitSound);
  ChangeVolumeSoundMem(seLevel, breakSound);

  // The music is decoded once per process, however often the sounds are set up.
  static const bool musicLoaded = [] {
    // Being a static initialiser, this runs on the first call only, and a later SetupAudio keeps
    // the same handle.
    musicTrack = LoadSound("bgm\\RIDING_BEAT.mp3");
    return true;
  }();
  (void)musicLoaded;
  // This stays outside the initialiser so that each set-up applies the volume just read, before
  // playback starts.
  ChangeVolumeSoundMem(bgmLevel, musicTrack);
  PlaySoundMem(musicTrack, DX_PLAYTYPE_LOOP, TRUE);
}
