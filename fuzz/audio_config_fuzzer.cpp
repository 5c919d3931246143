// config.ini: whatever the bytes, both volumes come out in 0..100 and the
// file is left as it was.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "audio/audio_config.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/fuzz_workdir.h"

namespace fuzz {

bool AudioConfigHolds(const uint8_t* data, size_t size) {
  fuzz::WriteInputFile("config.ini", data, size);
  const AudioVolumes volumes = ReadAudioConfig();
  for (int volume : {volumes.bgmVolume, volumes.seVolume}) {
    if (volume < 0 || volume > 100) return false;
    const int level = VolumeLevel(volume);
    if (level < 0 || level > 255) return false;
  }
  return fuzz::FileStillHolds("config.ini", data, size);
}

}  // namespace fuzz

#ifndef FERROW_FUZZ_REPLAY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterPrivateDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::AudioConfigHolds(data, size)) std::abort();
  return 0;
}
#endif
